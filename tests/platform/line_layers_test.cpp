// The line's layers on their own: what the UTF-8 and telnet filters make of
// a stream does not depend on how the stream is cut into blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/line/line_telnet.h"
#include "platform/line/utf8_line.h"

namespace vek::platform {
namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Every byte value, text and starters alike, long enough that one block
// fills the filter's runs several times over.
std::string EveryByte(int rounds) {
  std::string s;
  for (int r = 0; r < rounds; ++r)
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

const std::vector<std::size_t> kBlockSizes = {1, 2, 3, 7, 255, 256, 257, 4096};

TEST(Utf8LineFilter, SendsAsTheEncoderDoesInAnyBlocks) {
  const std::string in = EveryByte(4) + "\x1b[2J\f" + EveryByte(1);
  Utf8LineEncoder encoder;
  std::string expected;
  for (char c : in) {
    const Utf8Out o = encoder.Encode(static_cast<uint8_t>(c));
    expected.append(reinterpret_cast<const char*>(o.bytes), o.count);
  }
  for (std::size_t block : kBlockSizes) {
    Utf8LineFilter filter;
    std::string out;
    for (std::size_t at = 0; at < in.size(); at += block)
      filter.Send(Bytes(in) + at, std::min(block, in.size() - at),
                  [&](const uint8_t* p, std::size_t n) { out.append(reinterpret_cast<const char*>(p), n); });
    EXPECT_EQ(out, expected) << "blocks of " << block;
  }
}

TEST(Utf8LineFilter, ReceivesAsTheDecoderDoesInAnyBlocks) {
  // Whole characters, cut ones and bytes that are no UTF-8 at all.
  std::string in;
  for (int i = 0; i < 200; ++i) in += "caf\xC3\xA9 \xE2\x94\x80\xC3" "A\xFF\xF0\x9F\x98\x80";
  Utf8LineDecoder decoder;
  std::string expected;
  for (char c : in) {
    uint8_t got[2];
    expected.append(reinterpret_cast<const char*>(got), static_cast<std::size_t>(decoder.Decode(static_cast<uint8_t>(c), got)));
  }
  for (std::size_t block : kBlockSizes) {
    Utf8LineFilter filter;
    std::string out;
    for (std::size_t at = 0; at < in.size(); at += block)
      filter.Receive(Bytes(in) + at, std::min(block, in.size() - at),
                     [&](const uint8_t* p, std::size_t n) { out.append(reinterpret_cast<const char*>(p), n); });
    EXPECT_EQ(out, expected) << "blocks of " << block;
  }
}

struct Sides {
  std::string line, door;
  static void ToLine(void* self, const uint8_t* p, std::size_t n) {
    static_cast<Sides*>(self)->line.append(reinterpret_cast<const char*>(p), n);
  }
  static void ToDoor(void* self, const uint8_t* p, std::size_t n) {
    static_cast<Sides*>(self)->door.append(reinterpret_cast<const char*>(p), n);
  }
};

TEST(TelnetFilter, InputIsTheSameCutAnywhere) {
  static const char kIn[] = "a\r\0b\r\nc\xff\xfb\x01" "d\xff\xff" "e\xff\xfa\x18\x01\xff\xf0" "f\r\r\ng\n";
  const std::string in(kIn, sizeof kIn - 1);
  const std::string expected = std::string("a\rb\rcd\xff" "ef\r\rg\n");
  for (std::size_t cut = 0; cut <= in.size(); ++cut) {
    Sides sides;
    TelnetFilter telnet(&Sides::ToLine, &Sides::ToDoor, &sides, false);
    telnet.Receive(Bytes(in), cut);
    telnet.Receive(Bytes(in) + cut, in.size() - cut);
    EXPECT_EQ(sides.door, expected) << "cut at " << cut;
    EXPECT_FALSE(telnet.Broken());
  }
}

TEST(TelnetFilter, OutputDoublesIacAndOnlyANegotiatingLineAsks) {
  Sides quiet;
  TelnetFilter plain(&Sides::ToLine, &Sides::ToDoor, &quiet, false);
  EXPECT_EQ(quiet.line, "");
  const std::string text = "x\xffy";
  plain.Send(Bytes(text), text.size());
  EXPECT_EQ(quiet.line, "x\xff\xffy");

  Sides asking;
  TelnetFilter negotiating(&Sides::ToLine, &Sides::ToDoor, &asking, true);
  static const char kAsks[] = "\xff\xfb\x01" "\xff\xfb\x03" "\xff\xfd\x03" "\xff\xfb\x00" "\xff\xfd\x00";
  EXPECT_EQ(asking.line, std::string(kAsks, sizeof kAsks - 1));  // WILL ECHO, WILL and DO SGA, WILL and DO BINARY
}

}  // namespace
}  // namespace vek::platform
