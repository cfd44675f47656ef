// VEK_PRG.GRC from any bytes: every grace read is of a record from 1, under
// a name, on a day that goes back to the same date; a file read again as
// the run rewrites it (one line per grace, in record order) reads the same.
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/grace_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vek::GraceFileText read = vek::ReadGraceText(text);
  if (read.whole_lines != (!text.empty() && text.back() == '\n')) std::abort();
  std::string whole;
  for (const auto& [record, entry] : read.entries) {
    if (record < 1) std::abort();
    const std::string day = vek::IsoDate(entry.warned_day);
    if (vek::DayOfIso(day) != entry.warned_day) std::abort();
    whole += std::to_string(record) + " " + day + " " + entry.name + "\r\n";
  }
  const vek::GraceFileText again = vek::ReadGraceText(whole);
  if (again.entries.size() != read.entries.size()) std::abort();
  for (const auto& [record, entry] : read.entries) {
    const vek::GraceEntry* same = vek::GraceOf(again.entries, record, entry.name);
    if (!same || same->warned_day != entry.warned_day) std::abort();
  }
  return 0;
}
