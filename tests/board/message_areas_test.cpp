// MESSAGES.RA in both layouts, built byte by byte from the record layouts
// (not through the records' own accessors): board numbers, names, the JAM
// flag and base, cut records, more records than 1.x has boards.
#include "board/message_areas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "msgbase/hudson_records.h"
#include "tests/support/temp_dir.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

class MessageAreasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("vek-areas");
  }
  void TearDown() override { fs::remove_all(dir_); }

  Text Write(const std::string& bytes) const {
    std::ofstream(dir_ / "MESSAGES.RA", std::ios::binary) << bytes;
    return Text((dir_ / "MESSAGES.RA").string());
  }

  fs::path dir_;
};

// A length byte and the characters, in a field of `room` characters.
std::string Field(const std::string& text, std::size_t room) {
  std::string f(room + 1, '\0');
  f[0] = static_cast<char>(text.size());
  f.replace(1, text.size(), text);
  return f;
}

// A 2.x record: AreaNum at 0, Name at 4, Attribute at 47, JAMbase at 145.
std::string Record2(uint16_t area_num, const std::string& name, uint8_t attribute, const std::string& jam_base) {
  std::string r(224, '\x55');  // bytes the reader must not care about
  r[0] = static_cast<char>(area_num & 0xFF);
  r[1] = static_cast<char>(area_num >> 8);
  r.replace(4, 41, Field(name, 40));
  r[47] = static_cast<char>(attribute);
  r.replace(145, 61, Field(jam_base, 60));
  return r;
}

std::string Record1(const std::string& name) {
  std::string r(128, '\x55');
  r.replace(0, 41, Field(name, 40));
  return r;
}

TEST_F(MessageAreasTest, TwoXRecordsByVersion) {
  const std::string bytes = Record2(12, "Hudson twelve", 0x00, "") + Record2(300, "Jam area", 0x80 | 0x01, "/bbs/jam/general") +
                            Record2(5, "Hudson with other bits", 0x7F, "ignored") + std::string(100, 'x');  // a cut record
  const Text place = Write(bytes);
  struct Case {
    uint16_t version;
    uint16_t numbers[3];
  };
  // From 0210h on the record names its board; before, its place does.
  for (Case c : {Case{0x0200, {1, 2, 3}}, Case{0x0202, {1, 2, 3}}, Case{0x0210, {12, 300, 5}}, Case{0x0250, {12, 300, 5}}}) {
    auto areas = ReadMessageAreas({place}, c.version);
    ASSERT_TRUE(areas.has_value());
    ASSERT_EQ(areas->size(), 3u) << "the cut record is no area";
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*areas)[i].Number, c.numbers[i]) << c.version << " " << i;
    EXPECT_EQ((*areas)[0].Name, "Hudson twelve");
    EXPECT_EQ((*areas)[0].Kind, AreaKind::kHudson);
    EXPECT_EQ((*areas)[1].Name, "Jam area");
    EXPECT_EQ((*areas)[1].Kind, AreaKind::kJam);
    EXPECT_EQ((*areas)[1].JamBase, "/bbs/jam/general");
    EXPECT_EQ((*areas)[2].Kind, AreaKind::kHudson) << "bit 7 alone marks a JAM area";
    EXPECT_EQ((*areas)[2].JamBase, "") << "a Hudson area has no JAM base";
  }
  auto areas = ReadMessageAreas({place}, 0x0210);
  ASSERT_NE(FindMessageArea(*areas, 300), nullptr);
  EXPECT_EQ(FindMessageArea(*areas, 300)->Name, "Jam area");
  EXPECT_EQ(FindMessageArea(*areas, 2), nullptr);
  const std::vector<Text> names = BoardNamesByNumber(*areas);
  ASSERT_EQ(names.size(), 300u);
  EXPECT_EQ(names[11], "Hudson twelve");
  EXPECT_EQ(names[299], "Jam area");
  EXPECT_EQ(names[4], "Hudson with other bits");
  EXPECT_EQ(names[0], "") << "no area has number 1";
}

TEST_F(MessageAreasTest, TwoXHasNoLimitOf200) {
  std::string bytes;
  for (int n = 1; n <= 250; ++n) bytes += Record2(static_cast<uint16_t>(n), "Area " + std::to_string(n), 0, "");
  auto areas = ReadMessageAreas({Write(bytes)}, 0x0250);
  ASSERT_TRUE(areas.has_value());
  ASSERT_EQ(areas->size(), 250u);
  EXPECT_EQ(areas->back().Number, 250);
  EXPECT_EQ(areas->back().Name, "Area 250");
}

TEST_F(MessageAreasTest, OneXRecordsAreBoardsOneTo200) {
  std::string bytes;
  for (int n = 1; n <= 203; ++n) bytes += Record1("Board " + std::to_string(n));
  bytes += "cut";  // a cut last record
  const Text place = Write(bytes);
  for (uint16_t version : {uint16_t{0}, uint16_t{0x0110}, uint16_t{0x01FF}}) {
    auto areas = ReadMessageAreas({Text("/nonexistent/MESSAGES.RA"), place}, version);
    ASSERT_TRUE(areas.has_value()) << version;
    ASSERT_EQ(areas->size(), 200u) << "boards beyond the 200th have no place";
    EXPECT_EQ((*areas)[0].Number, 1);
    EXPECT_EQ((*areas)[0].Name, "Board 1");
    EXPECT_EQ((*areas)[199].Number, 200);
    EXPECT_EQ((*areas)[199].Name, "Board 200");
    for (const MessageArea& a : *areas) EXPECT_EQ(a.Kind, AreaKind::kHudson) << "1.x knows no JAM areas";
  }
}

TEST_F(MessageAreasTest, NoPlaceOpens) {
  EXPECT_FALSE(ReadMessageAreas({Text("/nonexistent/MESSAGES.RA")}, 0).has_value());
  EXPECT_FALSE(ReadMessageAreas({}, 0x0250).has_value());
  // An empty file is a board without areas, not a missing file.
  auto areas = ReadMessageAreas({Write("")}, 0x0250);
  ASSERT_TRUE(areas.has_value());
  EXPECT_TRUE(areas->empty());
}

// The accessors that tools use to write 2.x records sit where the reader
// expects them.
TEST_F(MessageAreasTest, TheRecordAccessorsMatchTheLayout) {
  MessageAreaRecord r;
  r.bytes.fill(0x55);
  r.SetAreaNum(300);
  r.SetName("Jam area");
  r.SetAttribute(0x81);
  r.SetJamBase("/bbs/jam/general");
  EXPECT_EQ(r.bytes[0], 0x2C);
  EXPECT_EQ(r.bytes[1], 0x01);
  EXPECT_EQ(r.bytes[4], 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.bytes[5]), 8), "Jam area");
  EXPECT_EQ(r.bytes[47], 0x81);
  EXPECT_EQ(r.bytes[145], 16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.bytes[146]), 16), "/bbs/jam/general");
}

}  // namespace
}  // namespace vek
