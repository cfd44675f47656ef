// The message text list and its cutting into 255-character blocks.
#include "msgbase/msg_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

// Checks how a message text takes pieces, is cut into 255-character blocks, is counted and is
// freed. BlockSizes appends the pieces one by one to one list, has MsgTextToBlocks fill a second
// list from it and returns only the block lengths, so the table of cases compares sizes, not
// contents. The joined-text test then covers the contents and their order.
std::vector<std::size_t> BlockSizes(const std::vector<std::string>& pieces) {
  MsgText text, blocks;
  for (const auto& p : pieces) MsgTextAppend(text, p);
  MsgTextToBlocks(text, blocks);
  std::vector<std::size_t> sizes;
  for (const auto& b : blocks.pieces) sizes.push_back(b.size());
  return sizes;
}

TEST(MsgText, BlocksAreCutAt255Characters) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::size_t> sizes;
  };
  // Sizes follow the total length, not the borders between pieces: 2 + 2 + 251 = 255 fills one
  // block, and 600 gives 255 + 255 + 90.
  const std::vector<Case> cases = {
      {"two short pieces fill one block", {"ab", "cd", std::string(251, 'x')}, {255}},
      {"one character more starts a second", {"ab", "cd", std::string(252, 'x')}, {255, 1}},
      {"three of 200", {std::string(200, 'a'), std::string(200, 'b'), std::string(200, 'c')}, {255, 255, 90}},
      {"exactly 255 in one piece", {std::string(255, 'z')}, {255}},
      {"empty list", {}, {}},
      {"only empty pieces", {"", "", ""}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(BlockSizes(c.pieces), c.sizes) << c.name;
}

TEST(MsgText, JoinedTextSurvivesTheCutInOrder) {
  MsgText text, blocks;
  std::string joined;
  for (int i = 0; i < 40; ++i) {
    // The longest line, at i = 39, has 8 + 117 + 2 = 127 characters, so no append cuts it and
    // joined stays equal to the list's text.
    std::string line = " line " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 3), '.') + "\r\n";
    MsgTextAppend(text, line);
    joined += line;
  }
  MsgTextToBlocks(text, blocks);
  std::string again;
  for (std::size_t i = 0; i < blocks.pieces.size(); ++i) {
    if (i + 1 < blocks.pieces.size()) {
      EXPECT_EQ(blocks.pieces[i].size(), 255u);
    }
    again += blocks.pieces[i];
  }
  EXPECT_EQ(again, joined);
}

TEST(MsgText, AppendCutsAPieceAndCountCountsPieces) {
  MsgText text;
  MsgTextAppend(text, std::string(300, 'q'));
  MsgTextAppend(text, "");
  // The 45 characters past 255 are dropped, not carried into another piece, while an empty string
  // still counts as one.
  ASSERT_EQ(MsgTextCount(text), 2);
  EXPECT_EQ(text.pieces[0].size(), 255u);
  EXPECT_EQ(text.pieces[1], "");
}

TEST(MsgText, FreeingEmptiesAndAFreedListStartsAgain) {
  MsgText text;
  MsgTextFree(text);
  EXPECT_EQ(MsgTextCount(text), 0);
  MsgTextAppend(text, "one");
  MsgTextAppend(text, "two");
  MsgTextFree(text);
  EXPECT_EQ(MsgTextCount(text), 0);
  MsgTextAppend(text, "three");
  ASSERT_EQ(MsgTextCount(text), 1);
  EXPECT_EQ(text.pieces[0], "three");
}

}  // namespace
}  // namespace vek
