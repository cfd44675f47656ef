// A Hudson message base made of the input's bytes (the five files packed as
// fuzz_input.h says), opened and posted into twice. Whatever the files
// held, a post that reports success leaves a base that the independent
// check (written from the format) finds consistent, holding the letter; a
// refused open or post leaves the files as they were, a refused open
// without making a file that was missing.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "msgbase/hudson_check.h"
#include "msgbase/hudson_base.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/msgbase/hudson_letter.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace vek;

const char* const kNames[] = {"msgidx.bbs", "msginfo.bbs", "msghdr.bbs", "msgtxt.bbs", "msgtoidx.bbs"};

std::vector<std::string> ReadFiles() {
  std::vector<std::string> out;
  for (const char* name : kNames) out.push_back(testing_support::ReadFile(testing_support::TempDir() / name));
  return out;
}

std::vector<bool> Present() {
  std::vector<bool> out;
  for (const char* name : kNames) out.push_back(std::ifstream(testing_support::TempDir() / name).good());
  return out;
}

int16_t Post(const std::string& to, uint8_t board, const std::string& text) {
  MsgHeader h = testing_support::RatioLetter(to, board);
  return PostHudsonMessage(h, testing_support::TextInPieces(text, 200)).code;
}

bool Holds(const hudson_check::Report& report, const std::string& to, int board) {
  for (const auto& m : report.messages)
    if (m.to == to && m.board == board) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    HudsonBaseStart();
    return true;
  }();
  (void)started;
  testing_support::EmptyTempDir();
  testing_support::Input in(data, size);
  const uint8_t board = static_cast<uint8_t>(1 + in.Byte() % 200);
  const std::size_t text_size = in.Byte() * 7u;
  const std::vector<std::string> files = testing_support::Unpack(in, 5);
  for (int i = 0; i < 5; ++i)
    if (!files[i].empty()) testing_support::WriteFile(testing_support::TempDir() / kNames[i], files[i]);

  HudsonBase().LockWaitMs = 0;
  SetHudsonBasePath(testing_support::TempDir().string());
  const std::vector<std::string> before = ReadFiles();
  const std::vector<bool> present = Present();
  const bool tidy = hudson_check::CheckHudsonBase(testing_support::TempDir().string()).Tidy();
  const int16_t opened = OpenHudsonBase().code;
  // A consistent base is never rewritten, not even when it is refused.
  if (tidy) VEK_FUZZ_CHECK(ReadFiles() == before);
  // A base the open refuses (our own codes are negative) is left as it was,
  // and gets none of the files it lacks.
  if (opened < 0) VEK_FUZZ_CHECK(ReadFiles() == before && Present() == present);
  if (opened != 0) {
    CloseHudsonBase();
    return 0;
  }
  // A base the check still finds wrong after the open should have been put
  // right or refused; that is a finding of its own (VEK_FUZZ_STRICT=1 stops
  // on it, VEK_FUZZ_STRICT=post goes on to post into it), and posting into
  // such a base proves nothing more.
  if (const auto opened_report = hudson_check::CheckHudsonBase(testing_support::TempDir().string());
      !opened_report.Consistent()) {
    const char* strict = std::getenv("VEK_FUZZ_STRICT");
    if (strict) std::fprintf(stderr, "opened, still wrong: %s\n", opened_report.Problems().c_str());
    if (strict && std::string(strict) != "post") std::abort();
    if (!strict) {
      CloseHudsonBase();
      return 0;
    }
  }
  const std::string letter = std::string(text_size, 'a') + "\r";
  for (const char* to : {"ANNE", "BERT"}) {
    const std::vector<std::string> was = ReadFiles();
    const int16_t code = Post(to, board, letter);
    if (code != 0) {
      VEK_FUZZ_CHECK(ReadFiles() == was);
      break;
    }
    const hudson_check::Report report = hudson_check::CheckHudsonBase(testing_support::TempDir().string());
    if (!report.Consistent()) {
      std::fprintf(stderr, "after posting to %s: %s\n", to, report.Problems().c_str());
      std::abort();
    }
    VEK_FUZZ_CHECK(Holds(report, to, board));
  }
  CloseHudsonBase();
  return 0;
}
