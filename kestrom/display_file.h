// The board's display files (.AVT, .ANS, .ASC) shown to the caller and on
// the local screen, with their control characters and macro codes.
#pragma once

#include <string_view>

namespace vek {

// Shows the display file `name` (no extension, or one to fall back on); true
// when a variant was found and shown (also when it was stopped), false when
// none was found, in which case nothing was written.
bool ShowFile(std::string_view name, bool interpret_codes, bool paging, bool stop_keys,
              std::string_view abort_keys);

}  // namespace vek
