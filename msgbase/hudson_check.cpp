/*
 * Loads the five files of a Hudson message base whole into strings and checks them against each
 * other, writing nothing back. Record counts come from the file sizes first, because the small
 * byte readers trust the offset they are given. One pass over the index then pairs each entry with
 * the header and the name at the same position, and gathers the totals that are compared with the
 * counters afterwards. Contradictions end up in the report's problems, unused tails in its
 * leftovers, and live messages are collected with their text.
 */
#include "msgbase/hudson_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

namespace vek::hudson_check {
namespace {

// Record sizes: MSGIDX 3, MSGINFO 406, MSGHDR 187, MSGTXT 256, MSGTOIDX 36.
constexpr std::size_t kIdx = 3, kInfo = 406, kHdr = 187, kTxt = 256, kTo = 36;

// A file of the base, named as boards name it in any letter case
// (MSGIDX.BBS, msgidx.bbs): the exact name first, as DOS names resolve.
std::string Slurp(const std::string& dir, const std::string& name) {
  std::filesystem::path path = std::filesystem::path(dir) / name;
  // With an error code, a path that cannot be looked up or a directory that cannot be opened gives
  // no match instead of an exception.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    auto lower = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (lower(entry.path().filename().string()) == lower(name)) {
        path = entry.path();
        break;
      }
  }
  // A file that is not there leaves the stream unopened and yields an empty string, so callers
  // cannot tell it from an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Plain char may be signed; without the cast a byte of 200 could come out as -56.
int U8(const std::string& s, std::size_t at) { return static_cast<unsigned char>(s[at]); }
int U16(const std::string& s, std::size_t at) { return U8(s, at) | (U8(s, at + 1) << 8); }
// 0xFFFF becomes -1, the number that marks a deleted entry in the index.
int S16(const std::string& s, std::size_t at) {
  int v = U16(s, at);
  return v >= 0x8000 ? v - 0x10000 : v;
}
// A length byte, then the characters; never more than the room.
std::string Str(const std::string& s, std::size_t at, int room) {
  return s.substr(at + 1, static_cast<std::size_t>(std::min(U8(s, at), room)));
}

}  // namespace

std::string Report::Problems() const {
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  for (const std::string& p : leftovers) all += "(left over) " + p + "\n";
  return all;
}

Report CheckHudsonBase(const std::string& dir_in) {
  std::string dir = dir_in;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string idx = Slurp(dir, "msgidx.bbs"), info = Slurp(dir, "msginfo.bbs"),
                    hdr = Slurp(dir, "msghdr.bbs"), txt = Slurp(dir, "msgtxt.bbs"),
                    to = Slurp(dir, "msgtoidx.bbs");
  Report r;
  auto problem = [&r](std::string what) { r.problems.push_back(std::move(what)); };
  auto leftover = [&r](std::string what) { r.leftovers.push_back(std::move(what)); };

  // msginfo.bbs is a single record and has its own size test below. Seven bytes of msgidx.bbs are
  // two entries and a cut one; the divisions below drop the cut part.
  const std::pair<const char*, std::pair<std::size_t, std::size_t>> records[] = {
      {"msgidx.bbs", {idx.size(), kIdx}},
      {"msghdr.bbs", {hdr.size(), kHdr}},
      {"msgtxt.bbs", {txt.size(), kTxt}},
      {"msgtoidx.bbs", {to.size(), kTo}}};
  for (const auto& [name, sz] : records)
    if (sz.first % sz.second != 0)
      leftover(std::string(name) + ": " + std::to_string(sz.first) + " bytes, a cut record at the end");
  // Padded or cut to one full record, so the fixed offsets below can be read even when the file is
  // short or absent; missing counters read as zero.
  std::string counters = info;
  counters.resize(kInfo, '\0');
  r.low = S16(counters, 0);
  r.high = S16(counters, 2);
  r.total = U16(counters, 4);
  // HighMsg is the highest number in the base: a last index entry past it
  // belongs to a post whose counters were never written.
  std::size_t n = idx.size() / kIdx;
  // Only the last entry can be set aside this way. With HighMsg 10 and a last entry numbered 11, n
  // drops by one and then is that entry's own position, which the message uses. Its header and
  // name then count as past the index.
  if (n > 0 && S16(idx, (n - 1) * kIdx) != -1 && S16(idx, (n - 1) * kIdx) > r.high) {
    --n;
    leftover("index entry " + std::to_string(n) + " (number " + std::to_string(S16(idx, n * kIdx)) + ") is past HighMsg " + std::to_string(r.high));
  }
  if (hdr.size() / kHdr < n) problem("msghdr.bbs holds " + std::to_string(hdr.size() / kHdr) + " headers for " + std::to_string(n) + " index entries");
  if (to.size() / kTo < n) problem("msgtoidx.bbs holds " + std::to_string(to.size() / kTo) + " names for " + std::to_string(n) + " index entries");
  if (info.size() != kInfo && !(info.empty() && n == 0))
    problem("msginfo.bbs is " + std::to_string(info.size()) + " bytes");
  if (hdr.size() / kHdr > n) leftover("msghdr.bbs holds " + std::to_string(hdr.size() / kHdr - n) + " headers past the index");
  if (to.size() / kTo > n) leftover("msgtoidx.bbs holds " + std::to_string(to.size() / kTo - n) + " names past the index");
  r.text_blocks = txt.size() / kTxt;

  int live = 0, previous = 0;
  bool any = false;
  std::map<int, int> per_board;
  std::vector<std::pair<uint64_t, uint64_t>> runs;  // text of live messages
  // Header reads stop here when msghdr.bbs is shorter than the index; the remaining entries still
  // get the number and board checks.
  const std::size_t headers = std::min(n, hdr.size() / kHdr);
  for (std::size_t p = 0; p < n; ++p) {
    const int number = S16(idx, p * kIdx);
    const int board = U8(idx, p * kIdx + 2);
    if (p < headers) {
      const std::size_t h = p * kHdr;
      const uint64_t start = static_cast<uint64_t>(U16(hdr, h + 8)), count = static_cast<uint64_t>(U16(hdr, h + 10));
      // Taken before deleted entries are skipped: their headers still hold on to text blocks,
      // which are therefore not left over. Start 10 with count 3 gives 13, one past the last block
      // used.
      r.text_in_use = std::max(r.text_in_use, start + count);
      if (number == -1) continue;
      if (start + count > r.text_blocks)
        problem("message " + std::to_string(number) + ": text blocks " + std::to_string(start) + "+" +
                std::to_string(count) + " pass the end of msgtxt.bbs");
      if (S16(hdr, h) != number) problem("index entry " + std::to_string(p) + " is number " + std::to_string(number) + ", its header " + std::to_string(S16(hdr, h)));
      if (U8(hdr, h + 26) != board) problem("message " + std::to_string(number) + ": board " + std::to_string(board) + " in the index, " + std::to_string(U8(hdr, h + 26)) + " in the header");
      // A message without text occupies no block and must not take part in the overlap test.
      if (count > 0) runs.emplace_back(start, start + count);
      Message m;
      m.number = number;
      m.board = board;
      m.to = Str(hdr, h + 42, 35);
      m.from = Str(hdr, h + 78, 35);
      m.subject = Str(hdr, h + 114, 72);
      // Stops at the end of msgtxt.bbs, so a message whose blocks run past it keeps the text that
      // is there.
      for (uint64_t b = start; b < start + count && b < r.text_blocks; ++b) m.text += Str(txt, b * kTxt, 255);
      // A board marks a private letter its addressee has read as received.
      if ((p + 1) * kTo <= to.size() && Str(to, p * kTo, 35) != m.to && Str(to, p * kTo, 35) != "* Received *")
        problem("message " + std::to_string(number) + ": addressee \"" + Str(to, p * kTo, 35) + "\" in msgtoidx.bbs, \"" + m.to + "\" in the header");
      r.messages.push_back(std::move(m));
    }
    // Needed again for deleted entries that have no header, which never reach the test above.
    if (number == -1) continue;
    if (board < 1 || board > 200) problem("message " + std::to_string(number) + " on board " + std::to_string(board));
    // Equal numbers are reported too. The flag is what exempts the first live entry, which has
    // nothing before it.
    if (any && number <= previous) problem("index out of order: " + std::to_string(number) + " after " + std::to_string(previous));
    if (number < r.low || number > r.high)
      problem("message " + std::to_string(number) + " outside LowMsg " + std::to_string(r.low) + " .. HighMsg " + std::to_string(r.high));
    previous = number;
    any = true;
    ++live;
    ++per_board[board];
  }
  if (r.total != live) problem("TotalMsgs " + std::to_string(r.total) + " for " + std::to_string(live) + " messages");
  for (int b = 1; b <= 200; ++b) {
    // One 16-bit count for each board from offset 6: board 1 at 6, board 200 at 404, which ends
    // exactly at byte 406.
    const int active = U16(counters, 6 + 2 * static_cast<std::size_t>(b - 1));
    const int counted = per_board.count(b) ? per_board[b] : 0;
    if (active != counted)
      problem("board " + std::to_string(b) + ": ActiveMsgs " + std::to_string(active) + " for " + std::to_string(counted) + " messages");
  }
  if (r.text_blocks > r.text_in_use)
    leftover("msgtxt.bbs holds " + std::to_string(r.text_blocks - r.text_in_use) + " blocks past the last one a header uses");
  // Sorted by start, so comparing neighbours is enough to find at least one clash if there is any.
  // Ends are exclusive: 2 to 5 and 5 to 7 only touch, while 2 to 5 and 4 to 7 share block 4.
  std::sort(runs.begin(), runs.end());
  for (std::size_t i = 1; i < runs.size(); ++i)
    if (runs[i].first < runs[i - 1].second) problem("two messages share text block " + std::to_string(runs[i].first));
  return r;
}

}  // namespace vek::hudson_check
