// The standings bulletins' screen and its two files.
#include "maint/bulletin_layout.h"

#include <algorithm>

#include "platform/terminal/terminal_colours.h"

namespace vek {
namespace {

// CP437 box characters.
constexpr char kH2 = '\xCD', kV2 = '\xBA', kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8',
               kBottomRight = '\xBC', kTeeLeft = '\xCC', kTeeRight = '\xB9', kTeeDown = '\xD1', kTeeUp = '\xCF',
               kV1 = '\xB3', kH1 = '\xC4', kThinLeft = '\xC7', kThinRight = '\xB6', kCross = '\xC5';

// PC text attributes: the low three bits are the colour and 0x08 makes it bright, so kFrame 0x09
// is bright blue. SetColour sends just these four bits, so a background or blink bit set here
// would not reach the terminal.
constexpr uint8_t kFrame = 0x09, kTitle = 0x0E, kHeading = 0x0F, kRank = 0x07, kName = 0x0B, kFigure = 0x0A,
                  kLabel = 0x03, kValue = 0x0F, kNote = 0x0E;

constexpr int kInner = kBulletinWidth - 2;   // inside the double frame
// The two halves and the middle line fill the frame when kInner is odd: 77 gives 38 + 1 + 38.
constexpr int kHalf = (kInner - 1) / 2;      // each table, either side of the middle line

// A negative count gives an empty string, so callers can pass a width difference without checking
// it first.
std::string Repeat(char ch, int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ch); }

// Always returns exactly width characters: longer text is cut, and an odd blank left over goes to
// the right, so 5 characters in 10 get 2 blanks before and 3 after.
std::string Centred(std::string text, int width) {
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<std::size_t>(width));
  const int left = (width - static_cast<int>(text.size())) / 2;
  return Repeat(' ', left) + text + Repeat(' ', width - left - static_cast<int>(text.size()));
}

// A name from USERS.BBS as text a terminal shows: a control code in it
// (an ESC above all) would be taken as one by the caller's terminal.
std::string Shown(const std::string& name) {
  std::string out = name;
  // The cast keeps CP437 letters from 0x80 up: where char is signed they are negative and would
  // all turn into question marks. One character replaces one, so the length holds.
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 32 || ch == '\x7F') ch = '?';
  return out;
}

// A middle of 0 asks for a rule without a column joint, filled across the whole inside.
BulletinRow Rule(char left, char fill, char middle, char right) {
  std::string text(1, left);
  if (middle != 0)
    text += Repeat(fill, kHalf) + middle + Repeat(fill, kHalf);
  else
    text += Repeat(fill, kInner);
  text += right;
  return {{kFrame, text}};
}

// Pads the row to kInner and closes it. Text is CP437, one byte a cell, so sizes are columns.
// Nothing is cut here: a row wider than kInner would push the right border out, so callers must
// fit it first.
BulletinRow Framed(BulletinRow inside) {
  int used = 0;
  for (const BulletinPiece& p : inside) used += static_cast<int>(p.text.size());
  BulletinRow row{{kFrame, std::string(1, kV2)}};
  for (BulletinPiece& p : inside) row.push_back(std::move(p));
  row.push_back({kFrame, Repeat(' ', kInner - used) + kV2});
  return row;
}

// One table's cell: rank, name, figure; blanks where the table has no
// such place.
BulletinRow Place(const std::vector<StandingsPlace>& table, std::size_t i) {
  if (i >= table.size()) return {{kRank, Repeat(' ', kHalf)}};
  int figure_width = 1;
  // Measured over the whole table, not this row, so that every row gets the same columns: with
  // 12345 and 7 the width is 5 and the 7 gets four blanks before it.
  for (const StandingsPlace& p : table)
    figure_width = std::max(figure_width, static_cast<int>(std::to_string(p.k).size()));
  // What is left of the half after the rank (5), the blank behind the name (1), the figure, and "
  // K " (2 + 1). Changing any of those pieces means changing this sum, or the middle line no
  // longer falls in one column.
  const int name_width = kHalf - 5 - 1 - figure_width - 2 - 1;
  const StandingsPlace& p = table[i];
  std::string rank = std::to_string(p.rank);
  // Five characters for ranks of one or two digits: "  3. " or " 10. ".
  rank = " " + Repeat(' ', 2 - static_cast<int>(rank.size())) + rank + ". ";
  std::string name = Shown(p.name);
  if (static_cast<int>(name.size()) > name_width) name.resize(static_cast<std::size_t>(name_width));
  name += Repeat(' ', name_width - static_cast<int>(name.size())) + " ";
  const std::string figure = std::to_string(p.k);
  return {{kRank, rank},
          {kName, name},
          {kFigure, Repeat(' ', figure_width - static_cast<int>(figure.size())) + figure},
          {kRank, " K "}};
}

// A line of totals: label and value pairs, three blanks apart, cut to the
// frame should the figures be huge.
BulletinRow Totals(const std::vector<std::pair<std::string, std::string>>& pairs) {
  BulletinRow row{{kLabel, " "}};
  int used = 1;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    for (BulletinPiece piece : {BulletinPiece{kLabel, (i ? "   " : "") + pairs[i].first + ": "},
                                BulletinPiece{kValue, pairs[i].second}}) {
      const int room = kInner - used;
      // This leaves only the inner loop, but used no longer grows, so later pairs add nothing
      // either.
      if (room <= 0) break;
      if (static_cast<int>(piece.text.size()) > room) piece.text.resize(static_cast<std::size_t>(room));
      used += static_cast<int>(piece.text.size());
      row.push_back(std::move(piece));
    }
  }
  return row;
}

// A dash keeps an absent figure apart from a real 0.
std::string Figure(std::optional<int32_t> n) { return n ? std::to_string(*n) : "-"; }

void SetColour(std::string& out, uint8_t& current, uint8_t colour) {
  if (colour == current) return;
  current = colour;
  // The leading 0 clears the previous brightness, which would otherwise stay on when a dim colour
  // follows a bright one.
  out += "\x1b[0;";
  if (colour & 0x08) out += "1;";
  out += '3';
  out += static_cast<char>('0' + platform::TerminalColourOfPc(colour & 7));
  out += 'm';
}

}  // namespace

std::vector<BulletinRow> LayOutBulletin(const Standings& standings, const std::string& board,
                                        const std::string& date) {
  std::vector<BulletinRow> rows;
  rows.push_back(Rule(kTopLeft, kH2, 0, kTopRight));
  rows.push_back(Framed({{kTitle, Centred(Shown(board), kInner)}}));
  rows.push_back(Framed({{kHeading, Centred("Standings of " + date, kInner)}}));
  // Decided by the listed users, not by all of them: with every user hidden the tables give way to
  // a note, while the totals below are still shown.
  const bool tables = standings.listed > 0;
  if (tables) {
    rows.push_back(Rule(kTeeLeft, kH2, kTeeDown, kTeeRight));
    rows.push_back(Framed({{kHeading, Centred("Most K uploaded", kHalf)},
                           {kFrame, std::string(1, kV1)},
                           {kHeading, Centred("Most K still available", kHalf)}}));
    rows.push_back(Rule(kThinLeft, kH1, kCross, kThinRight));
    // Runs to kPlaces even when a table is shorter; Place fills the missing cells with blanks, so
    // the height is fixed.
    for (std::size_t i = 0; i < Standings::kPlaces; ++i) {
      BulletinRow inside = Place(standings.uploads, i);
      inside.push_back({kFrame, std::string(1, kV1)});
      for (BulletinPiece& p : Place(standings.available, i)) inside.push_back(std::move(p));
      rows.push_back(Framed(std::move(inside)));
    }
    rows.push_back(Rule(kTeeLeft, kH2, kTeeUp, kTeeRight));
  } else {
    // The same height as the tables, so that a menu drawn around the
    // bulletin does not move when the first user appears.
    rows.push_back(Rule(kTeeLeft, kH2, 0, kTeeRight));
    const std::string first = standings.users == 0
                                  ? "No users yet: the tables fill with the first callers."
                                  : "No user to list: " + std::to_string(standings.hidden) +
                                        (standings.hidden == 1 ? " user is" : " users are") +
                                        " hidden from the user list.";
    // Twelve rows stand for the heading, the thin rule and ten places; a change of kPlaces has to
    // be matched here.
    for (int i = 0; i < 12; ++i)
      rows.push_back(Framed({{kNote, i == 5 ? Centred(first, kInner) : Repeat(' ', kInner)}}));
    rows.push_back(Rule(kTeeLeft, kH2, 0, kTeeRight));
  }
  rows.push_back(Totals({{"Users", std::to_string(standings.users)},
                         {"K uploaded", std::to_string(standings.uploads_k)},
                         {"K downloaded", std::to_string(standings.downloads_k)}}));
  rows.back() = Framed(std::move(rows.back()));
  rows.push_back(Framed(Totals({{"Within their ratio", std::to_string(standings.within_ratio)},
                                {"In grace", std::to_string(standings.in_grace)}})));
  rows.push_back(
      Framed(Totals({{"Raised by the last run", Figure(standings.raised)}, {"Lowered", Figure(standings.lowered)}})));
  rows.push_back(Rule(kBottomLeft, kH2, 0, kBottomRight));
  return rows;
}

std::string BulletinAsAnsi(const std::vector<BulletinRow>& rows) {
  // The door's window cleared first, the cursor at its top.
  std::string out = "\x1b[0m\x1b[2J";
  // No piece uses this value as its colour, so the first one always writes its escape.
  uint8_t current = 0xFF;
  for (const BulletinRow& row : rows) {
    for (const BulletinPiece& p : row) {
      SetColour(out, current, p.colour);
      out += p.text;
    }
    out += "\r\n";
  }
  out += "\x1b[0m";
  return out;
}

char AsciiOfBulletinChar(char ch) {
  // Lines and corners as the sysop's plain terminal shows them; a name's
  // own CP437 letters stay.
  const auto byte = static_cast<uint8_t>(ch);
  // The range covers every frame character used above. The unsigned byte matters, as a signed char
  // would never compare inside it.
  return byte >= 0xB3 && byte <= 0xDA ? platform::AsciiStandIn(byte) : ch;
}

std::string BulletinAsAscii(const std::vector<BulletinRow>& rows) {
  std::string out;
  for (const BulletinRow& row : rows) {
    for (const BulletinPiece& p : row)
      for (char ch : p.text) out += AsciiOfBulletinChar(ch);
    out += "\r\n";
  }
  return out;
}

}  // namespace vek
