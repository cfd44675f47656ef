// Keys of the sysop that arrive together, as a terminal delivers them when
// a key is held or two are pressed quickly: every extended key's 0 and scan
// code are taken as one key, so each key acts once and an ordinary key
// typed behind an extended one reaches the prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrom/input.h"
#include "kestrom/status_line.h"
#include "kestrom/sysop_keys.h"
#include "tests/kestrom/door_fixture.h"

namespace vek {
namespace {

using testing_support::ExitCodeOf;

namespace scan = platform::scan;

// One key typed: an extended key by its scan code, else an ordinary byte.
struct Key {
  bool extended;
  uint8_t code;
};
Key Ext(uint8_t scan_code) { return {true, scan_code}; }
Key Ord(uint8_t byte) { return {false, byte}; }

class KeyPairs : public testing_support::DoorFixture {
 protected:
  // Types the keys all at one moment, then Enter, and reads a line the way
  // every prompt of the door does.
  std::string TypeAtOnce(const std::vector<Key>& typed) {
    const uint64_t now = clock.MonotonicMs();
    for (const Key& k : typed) {
      if (k.extended)
        keys.TypeExtended(now, k.code);
      else
        keys.Type(now, k.code);
    }
    keys.Type(now, 13);
    Text line;
    EXPECT_EQ(ExitCodeOf([&] { ReadLine(line, 20, ""); }), -1);
    EXPECT_TRUE(keys.Empty());
    return std::string(line.view());
  }
};

TEST_F(KeyPairs, EveryExtendedKeyActsOnce) {
  struct Case {
    const char* name;
    std::vector<Key> typed;
    int minutes_left;
    uint8_t page;
  } cases[] = {
      {"Down Down", {Ext(scan::kDown), Ext(scan::kDown)}, 58, 0},
      {"Up held: four repeats", {Ext(scan::kUp), Ext(scan::kUp), Ext(scan::kUp), Ext(scan::kUp)}, 64, 0},
      {"Up Down Down", {Ext(scan::kUp), Ext(scan::kDown), Ext(scan::kDown)}, 59, 0},
      {"F2 F3", {Ext(scan::kF1 + 1), Ext(scan::kF1 + 2)}, 60, StatusPageOfKey(3)},
      {"F3 F2 F4", {Ext(scan::kF1 + 2), Ext(scan::kF1 + 1), Ext(scan::kF1 + 3)}, 60, StatusPageOfKey(4)},
      {"Down F2", {Ext(scan::kDown), Ext(scan::kF1 + 1)}, 59, StatusPageOfKey(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartLibraryOnBoard(true);
    // The scan codes of Down (80, "P") and F3 (61, "=") must not reach the
    // line as text.
    EXPECT_EQ(TypeAtOnce(c.typed), "");
    EXPECT_EQ(Door().MinutesLeft, c.minutes_left);
    EXPECT_EQ(Door().StatusPage, c.page);
  }
}

TEST_F(KeyPairs, OrdinaryKeysBehindExtendedOnesAreKept) {
  struct Case {
    const char* name;
    std::vector<Key> typed;
    std::string line;
    int minutes_left;
  } cases[] = {
      {"F2 then a letter", {Ext(scan::kF1 + 1), Ord('x')}, "x", 60},
      {"Down then letters", {Ext(scan::kDown), Ord('a'), Ord('b')}, "ab", 59},
      // "H" is the Up arrow's scan code (72); typed as a letter it is text.
      {"Up then H", {Ext(scan::kUp), Ord('H')}, "H", 61},
      {"letter, F2, letter", {Ord('a'), Ext(scan::kF1 + 1), Ord('b')}, "ab", 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartLibraryOnBoard(true);
    EXPECT_EQ(TypeAtOnce(c.typed), c.line);
    EXPECT_EQ(Door().MinutesLeft, c.minutes_left);
  }
}

// The dispatcher called "once more" after GetKey gave 0 takes an extended
// key whole and leaves an ordinary key for the next GetKey.
TEST_F(KeyPairs, DispatcherTakesOnlyWholeExtendedKeys) {
  StartLibraryOnBoard(true);
  const uint64_t now = clock.MonotonicMs();
  keys.Type(now, 'P');
  EXPECT_EQ(DispatchSysopKey(), ' ');
  EXPECT_EQ(Door().MinutesLeft, 60);
  EXPECT_EQ(GetKey(), 'P');
  keys.TypeExtended(now, scan::kDown);
  keys.Type(now, 'q');
  EXPECT_EQ(DispatchSysopKey(), scan::kDown);
  EXPECT_EQ(Door().MinutesLeft, 59);
  EXPECT_EQ(DispatchSysopKey(), ' ');
  EXPECT_EQ(GetKey(), 'q');
}

}  // namespace
}  // namespace vek
