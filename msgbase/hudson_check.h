// A consistency check of a Hudson message base read straight from the
// format (record sizes and offsets of the five files), sharing nothing with
// the code that posts, so that a fault in the poster cannot hide itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vek::hudson_check {

struct Message {
  int number = 0;
  int board = 0;
  std::string to, from, subject;
  std::string text;  // the blocks joined
};

struct Report {
  // What a reader finds wrong going by the index and the counters; empty:
  // the base is consistent.
  std::vector<std::string> problems;
  // What a reader never sees: cut records at the ends of the files,
  // headers and addressees past the index, text past the last header's.
  std::vector<std::string> leftovers;
  int low = 0, high = 0, total = 0;
  std::vector<Message> messages;  // the live ones, in index order
  uint64_t text_blocks = 0;       // whole records of msgtxt.bbs
  uint64_t text_in_use = 0;       // one past the last block a header uses

  bool Consistent() const { return problems.empty(); }
  bool Tidy() const { return problems.empty() && leftovers.empty(); }
  std::string Problems() const;
};

// Reads the base in `dir` (its file names in any letter case, as boards
// write them upper case and the poster creates them lower case; a missing
// file reads as empty).
Report CheckHudsonBase(const std::string& dir);

}  // namespace vek::hudson_check
