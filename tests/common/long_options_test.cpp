// The reading of a word beginning with "--": which are unknown, the nearest
// known option each is said with, and the one --version line.
#include "common/long_options.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/version.h"

namespace vek {
namespace {

constexpr std::array<std::string_view, 3> kKnown = {"--check", "--help", "--version"};

// An empty optional means that no word was unknown, which is a different answer from an empty
// message.
std::optional<std::string> Unknown(std::vector<std::string_view> params) { return UnknownLongOption(params, kKnown); }

// The search stops at the first unknown word, so `--x` is reported and the later `--chek` is not.
// Words match whole and in their exact case, which makes `--CHECK` and `--check=1` unknown, while
// `/S`, `-` and `-check` lack the double dash and pass.
TEST(LongOptions, AnUnknownWordIsNamedWithTheNearestOption) {
  struct Case {
    const char* name;
    std::vector<std::string_view> params;
    std::optional<std::string> said;
  };
  const std::vector<Case> cases = {
      {"a letter left out", {"--chek"}, "unknown option --chek: did you mean --check?"},
      {"two letters swapped", {"/S", "--chekc"}, "unknown option --chekc: did you mean --check?"},
      {"in capitals", {"--CHECK"}, "unknown option --CHECK: did you mean --check?"},
      {"a value glued on", {"--check=1"}, "unknown option --check=1: did you mean --check?"},
      {"the version misspelt", {"--versoin"}, "unknown option --versoin: did you mean --version?"},
      {"help misspelt", {"--hlep"}, "unknown option --hlep: did you mean --help?"},
      {"the bare double dash", {"--"}, "unknown option --: did you mean --help?"},
      {"the first of two unknown", {"--x", "--chek"}, "unknown option --x: did you mean --help?"},
      {"every known option", {"--check", "--help", "--version"}, std::nullopt},
      {"batch-line parameters", {"/S", "/L", "/M5", "/N", "-S", "-", "-check"}, std::nullopt},
      {"none", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure, as the loop's expectation alone would not tell which row
    // it came from.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Unknown(c.params), c.said);
  }
}

// The table is a parameter, so a program can know more options than another. `DIR` has no dashes
// and passes; `--bulletin` is one letter short of a known option and must not be accepted as its
// abbreviation.
TEST(LongOptions, AnOptionAddedToTheTableIsKnown) {
  constexpr std::array<std::string_view, 4> more = {"--check", "--help", "--version", "--bulletins"};
  const std::vector<std::string_view> params = {"--bulletins", "DIR", "--bulletin"};
  EXPECT_EQ(UnknownLongOption(params, more), "unknown option --bulletin: did you mean --bulletins?");
}

TEST(LongOptions, TheVersionLineIsTheProjectsVersion) {
  EXPECT_EQ(VersionLine("vek_prg"), std::string("vek_prg (Vekmark) ") + kProjectVersion);
}

}  // namespace
}  // namespace vek
