// vek_msgdump: shows the messages of a Hudson message base (counters,
// headers and texts) through the project's own message-base records, so a
// sysop can read the letters vek_prg posted, or checks that its files agree.
// Reads only; creates nothing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/text_helpers.h"
#include "common/long_options.h"
#include "msgbase/hudson_check.h"
#include "msgbase/hudson_base.h"
#include "msgbase/msg_error.h"
#include "msgbase/hudson_records.h"
#include "platform/charset.h"
#include "platform/dos/dos_file.h"

namespace {

namespace om = vek::platform::open_mode;

const char kUsage[] =
    "Usage: vek_msgdump [--board N | --check] DIR\n"
    "\n"
    "Shows the Hudson message base in DIR (msginfo.bbs, msgidx.bbs, msghdr.bbs,\n"
    "msgtxt.bbs): the counters, then every message with its header and text.\n"
    "  --board N   only the messages of board N\n"
    "  --check     check that the five files agree (counters, index, headers,\n"
    "              addressees, text blocks) instead, and say what vek_prg says\n"
    "              of a base it refuses or finds full; exit 3 when they do not\n"
    "              agree\n"
    "  --help      this text\n"
    "  --version   the version\n";

bool ReadAll(const std::string& path, std::string& out) {
  auto file = vek::platform::DosFile::Open(path, om::kRead | om::kDenyNone);
  if (!file) return false;
  char buffer[65536];
  for (;;) {
    long got = file->Read(buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    out.append(buffer, static_cast<std::size_t>(got));
  }
}

template <class Record>
Record RecordAt(const std::string& bytes, std::size_t n) {
  Record r;
  std::copy_n(bytes.begin() + static_cast<long>(n * Record::kSize), Record::kSize, r.bytes.begin());
  return r;
}

void Out(const std::string& cp437) { vek::platform::WriteStdout(cp437); }

// The base judged from the format alone, by the same check the tests use:
// what a reader would find wrong, then what an interrupted post left that
// no reader sees (the next post takes it back). Then the judgement of
// vek_prg's own open, in the words vek_prg says after "Cannot open message
// base", so that the sysop reads here what the run will say.
int Check(const std::string& dir) {
  const vek::hudson_check::Report r = vek::hudson_check::CheckHudsonBase(dir);
  vek::SetHudsonBasePath(dir);
  const vek::MsgResult judged = vek::JudgeHudsonBase();
  const int16_t refused = judged.code;
  const bool full = vek::HudsonBaseIsFull(refused);
  std::string out;
  for (const std::string& p : r.problems) out += "Wrong: " + p + "\n";
  for (const std::string& p : r.leftovers) out += "Left over: " + p + "\n";
  if (refused != 0) out += std::string(full ? "Full: " : "Refused: ") + judged.words + "\n";
  const std::size_t problems = std::max<std::size_t>(r.problems.size(), refused != 0 && !full ? 1 : 0);
  out += "Message base " + dir + ": " + std::to_string(r.messages.size()) + " messages, " +
         (problems == 0 ? "consistent" : std::to_string(problems) + " problems") + "\n";
  Out(out);
  return problems == 0 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  int only_board = 0;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("%s\n", vek::VersionLine("vek_msgdump").c_str());
      return 0;
    } else if (a == "--board" && i + 1 < argc) {
      // A board number that does not read as one would show every board.
      const char* text = argv[++i];
      char* end = nullptr;
      long board = std::strtol(text, &end, 10);
      if (end == text || *end != '\0' || board < 1 || board > 255) {
        std::fprintf(stderr, "vek_msgdump: --board takes a board number 1 to 255, not %s\n", text);
        return 2;
      }
      only_board = static_cast<int>(board);
    } else if (a == "--check") {
      check = true;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "vek_msgdump: unknown option %s (see --help)\n", a.c_str());
      return 2;
    } else {
      dir = a;
    }
  }
  if (dir.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (dir.back() != '/' && dir.back() != '\\') dir += '/';

  // The check takes a missing file as an empty one, as the run does; a
  // directory without any of the five holds no base to check.
  if (check) {
    bool any = false;
    for (const char* name : {"msgidx.bbs", "msginfo.bbs", "msghdr.bbs", "msgtxt.bbs", "msgtoidx.bbs"})
      any = any || vek::platform::FileExists(dir + name);
    if (any) return Check(dir);
  }
  std::string info_bytes, hdr, txt;
  if (!ReadAll(dir + "msginfo.bbs", info_bytes) || !ReadAll(dir + "msghdr.bbs", hdr) ||
      !ReadAll(dir + "msgtxt.bbs", txt)) {
    std::fprintf(stderr, "vek_msgdump: no readable Hudson message base in %s\n", dir.c_str());
    return 1;
  }
  vek::MsgInfo info;
  std::copy_n(info_bytes.begin(), std::min(info_bytes.size(), info.bytes.size()), info.bytes.begin());
  std::string head = "Message base " + dir + ": LowMsg " + std::to_string(info.LowMsg()) + ", HighMsg " +
                     std::to_string(info.HighMsg()) + ", TotalMsgs " + std::to_string(info.TotalMsgs()) +
                     "\nActive per board:";
  for (int b = 1; b <= vek::MsgInfo::kBoards; ++b)
    if (info.ActiveMsgs(b) != 0) head += " " + std::to_string(b) + "=" + std::to_string(info.ActiveMsgs(b));
  Out(head + "\n");

  // Readers find messages through the index: a header past it belongs to a
  // post that never finished, and the next post takes it back.
  std::string idx;
  std::size_t headers = hdr.size() / vek::MsgHeader::kSize;
  if (ReadAll(dir + "msgidx.bbs", idx)) headers = std::min(headers, idx.size() / vek::MsgIdxEntry::kSize);
  const std::size_t blocks = txt.size() / vek::MsgTextBlock::kSize;
  for (std::size_t p = 0; p < headers; ++p) {
    vek::MsgHeader h = RecordAt<vek::MsgHeader>(hdr, p);
    if (only_board != 0 && h.Board() != only_board) continue;
    std::string s = "\n#" + std::to_string(h.MsgNum()) + " on board " + std::to_string(h.Board()) + ", " +
                    h.PostDate().str() + " " + h.PostTime().str() + ", attributes " +
                    std::to_string(h.MsgAttr()) + "\nFrom: " + h.WhoFrom().str() +
                    "\nTo:   " + h.WhoTo().str() + "\nSubj: " + h.Subject().str() + "\n\n";
    for (std::size_t b = h.StartBlock(); b < std::size_t{h.StartBlock()} + h.NumBlocks() && b < blocks; ++b)
      s += RecordAt<vek::MsgTextBlock>(txt, b).Chars().str();
    std::string text;
    for (char c : s)
      if (c != '\r') text += c;
    Out(text);
  }
  return 0;
}
