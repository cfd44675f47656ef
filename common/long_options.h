// The long options (--word) a program knows, and the one reading both
// programs give a word beginning with "--" that is none of them. No batch
// line of theirs ever held such a word, so a misspelt --check must stop the
// program before it reads or writes anything rather than become a real run.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vek {

// Whether `word` is among `params`, wherever on the line it stands.
bool OptionGiven(std::span<const std::string_view> params, std::string_view word);

// The known option nearest to `word` by edit distance (the first of equals).
std::string_view NearestLongOption(std::string_view word, std::span<const std::string_view> known);

// For the first parameter that begins with "--" and is not in `known`, the
// line the program stops with: "unknown option --chek: did you mean --check?".
std::optional<std::string> UnknownLongOption(std::span<const std::string_view> params,
                                             std::span<const std::string_view> known);

// The line every program's --version prints: "NAME (Vekmark) VERSION".
std::string VersionLine(std::string_view program);

}  // namespace vek
