// The interpreter's case table: each case starts from a screen full of dots
// in the door's 23-row window and lists what it must leave in the cells,
// attributes, cursor and saved position. The case checks and the feeding
// tests (whole, byte by byte, in random pieces) share it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/text.h"

namespace vek::testing_support {

constexpr uint8_t kFillChar = '.';
constexpr uint8_t kFillAttr = 0x5A;
constexpr int kAny = -1;

struct CellCheck {
  int col, row;
  int ch = kAny;    // expected character, or kAny
  int attr = kAny;  // expected attribute, or kAny
};

struct Position {
  int x, y;
};

struct Case {
  const char* name;
  std::string input;
  Position start = {5, 3};  // cursor within the window before the input
  uint8_t attr = 0x07;      // attribute before the input
  bool mono = false;
  bool quiet = false;
  int window_right = 80;  // window (1,1)-(right,23)
  std::vector<CellCheck> cells = {};
  std::optional<Position> cursor = {};
  std::optional<int> attr_after = {};
  std::optional<Position> saved = {};  // SavedColumn, SavedRow
};

const std::vector<Case>& InterpreterCases();

// The screen, CRT and interpreter as the case starts from.
void PrepareCase(const Case& c);

// Patterns and counts need bytes that string literals make awkward.
std::string Bytes(std::initializer_list<int> bytes);

}  // namespace vek::testing_support
