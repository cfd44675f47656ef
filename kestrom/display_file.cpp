// Display files: not yet shown; every caller falls back on its fixed text.
#include "kestrom/display_file.h"

namespace vek {

bool ShowFile(std::string_view, bool, bool, bool, std::string_view) { return false; }

}  // namespace vek
