// Display files: finding the variant for the caller's terminal, sending it
// character by character with its control characters and macro codes, the
// caller's stop and pause keys, and the page prompt.
//
// Where this differs from the plain reading of the board's rules, on purpose:
// - A screen length of 0 gives no page prompts; counting lines up to 0 would
//   prompt after every character.
// - The prompt comes once the line count has reached the screen length, not
//   only when it equals it, so paging switched back on by Ctrl-D after a
//   longer stretch without it still prompts.
// - A file that ends inside an unfinished ANSI or AVATAR sequence is padded
//   with Ctrl-Z (the end-of-text mark the reader yields) until the sequence
//   is complete, but with no more than the longest sequence can take.
// - A stop key read while the output drains is not undone by a later key.
// - The wait for the output to drain ends after the board's inactivity time
//   even when a caller's line never empties.
// - The file goes out in runs up to the next byte the display acts on, and
//   the clock, the status line's times and the keys are looked at every 512
//   bytes or 4 ms, whichever comes first, rather than at every character
//   (the status times at every CR): a key acts a few milliseconds later at
//   most, a long display costs no system calls per character.
// - The minute handler and the status line's times wait for the end of a
//   sequence of the file, which their drawing would cut.
// - Before a run the door waits for room in the output buffer itself, the
//   keys watched, rather than inside the driver.
#include "kestrom/display_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "board/board_records.h"
#include "common/text_helpers.h"
#include "kestrom/door_state.h"
#include "kestrom/input.h"
#include "kestrom/line.h"
#include "kestrom/macro_codes.h"
#include "kestrom/output.h"
#include "kestrom/output_pace.h"
#include "kestrom/sysop_keys.h"
#include "localterm/local_terminal.h"
#include "platform/line/fossil.h"
#include "platform/pc/keyboard.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

// The longest sequence the interpreter takes: Ctrl-V Ctrl-Y, the length, a
// pattern of 255 bytes and the count.
constexpr int kMaxEndPadding = 260;

// The bytes the display itself acts on, outside a sequence: the file's
// control characters, the line feeds it counts for the page prompt, Ctrl-Z.
// Every other byte goes to the caller and the screen as it is, in or out of
// a sequence, so a run of them goes as one.
constexpr auto kActsOn = [] {
  std::array<bool, 256> acts{};
  for (uint8_t c : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 23, 26}) acts[c] = true;
  return acts;
}();

// The longest run written at once: the display looks around at least this
// often, and a line with room takes it without waiting.
constexpr std::size_t kMostRun = OutputPace::kLookBytes;
static_assert(kMostRun <= platform::fossil_status::kOutputRoomBytes);

bool InputWaiting() { return platform::GetKeyboard().KeyWaiting() || CharReady(); }

// A key answering a prompt or a pause: sysop keys are handled until a key
// of the caller (or a plain key of the sysop) comes.
uint8_t AnswerKey() {
  uint8_t key = GetKey();
  while (key == 0) {
    DispatchSysopKey();
    key = GetKey();
  }
  return key;
}

// What makes the display stop: the buffer purged, the stop key kept, the
// colour back to the library's own.
void StopDisplay(char key) {
  if (!Door().LocalMode) PurgeOutput();
  const char k[1] = {key};
  Door().AbortKey = std::string_view(k, 1);
  ResetColour();
  FreshLine();
}

void WriteChar(uint8_t c) {
  const char ch[1] = {static_cast<char>(c)};
  WriteBoth(std::string_view(ch, 1));
}

void WaitForEnter() {
  while (GetKey() != 13) DispatchSysopKey();
}

// One character of the file under the rules of its control characters.
void Interpret(uint8_t c, DisplayReader& reader, DisplayState& display) {
  switch (c) {
    case 1: WaitForEnter(); break;
    case 2: display.StopKeysOn = false; break;
    case 3: display.StopKeysOn = true; break;
    case 4: display.PagingOn = true; break;
    case 5: display.PagingOn = false; break;
    case 6: WriteBoth(ExpandUserCode(static_cast<char>(reader.Next())).view()); break;
    case 9: WriteBoth("        "); break;
    case 11: WriteBoth(ExpandSystemCode(static_cast<char>(reader.Next())).view()); break;
    case 12:
      display.LineCount = 0;
      WriteBoth("\f");
      break;
    case 23: break;
    case DisplayReader::kEndOfText: display.Finished = true; break;
    default: WriteChar(c); break;
  }
}

enum class PromptAnswer { GoOn, NoMorePaging, Stop };

PromptAnswer PagePrompt(DisplayState& display) {
  DrainDuringDisplay(display);
  if (display.Finished) return PromptAnswer::GoOn;
  RememberColour();
  WriteBoth(ColourCode(13, 0).view());
  const Text prompt = PagePromptText();
  WriteBoth(prompt.view());
  const uint8_t answer = AnswerKey();
  for (std::size_t i = 0; i < prompt.size(); ++i) WriteBoth("\b \b");
  WriteBoth(SavedColourCode().view());
  display.LineCount = 0;
  if (answer == 'N' || answer == 'n') return PromptAnswer::Stop;
  if (answer == '=') return PromptAnswer::NoMorePaging;
  return PromptAnswer::GoOn;
}

bool PromptDue(const DisplayState& display) {
  const uint16_t screen_length = DoorExitInfo().User().ScreenLength();
  return display.Paging && display.PagingOn && screen_length != 0 && display.LineCount >= screen_length;
}

// A name ending in a lone dot is, as DOS reads it, the name without extension.
std::string_view DosMeaning(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  return name;
}

}  // namespace

bool DisplayReader::Open(std::string_view dos_name) {
  Close();
  file_ = platform::DosFile::Open(dos_name, om::kRead | om::kDenyNone);
  return file_.has_value();
}

bool DisplayReader::Fill() {
  const long got = file_ && !at_end_ ? file_->Read(buffer_, sizeof buffer_) : 0;
  if (got <= 0) {
    // A read error ends the display as the end of the file does.
    at_end_ = true;
    return false;
  }
  pos_ = 0;
  len_ = static_cast<std::size_t>(got);
  return true;
}

uint8_t DisplayReader::Next() {
  if (pos_ == len_ && !Fill()) return kEndOfText;
  return buffer_[pos_++];
}

std::string_view DisplayReader::Run(std::size_t most) {
  if (pos_ == len_ && !Fill()) return {};
  const std::size_t start = pos_, end = std::min(len_, pos_ + most);
  // Every byte the display acts on is below 27 (ESC, which starts most
  // sequences, is not one): eight bytes at a time are passed over while
  // none of them is, and only a word that has such a byte is looked at
  // byte by byte.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  for (;;) {
    while (pos_ + 8 <= end) {
      uint64_t word;
      std::memcpy(&word, buffer_ + pos_, 8);
      if (((word - kOnes * 27) & ~word & (kOnes * 0x80)) != 0) break;
      pos_ += 8;
    }
    const std::size_t word_end = std::min(end, pos_ + 8);
    while (pos_ < word_end && !kActsOn[buffer_[pos_]]) ++pos_;
    if (pos_ < word_end || pos_ == end) break;
  }
  return std::string_view(reinterpret_cast<const char*>(buffer_ + start), pos_ - start);
}

void DisplayReader::Close() {
  file_.reset();
  pos_ = len_ = 0;
  at_end_ = false;
}

Text PagePromptText() { return DoorConfig().MorePrompt(); }

bool OpenDisplayFile(DisplayReader& reader, std::string_view name) {
  const std::string_view dos_name = DosMeaning(name);
  if (reader.Open(dos_name)) return true;
  const Text dir = DoorConfig().TextFileDir();
  if (dir.empty()) return false;
  return reader.Open((dir + dos_name).view());
}

bool FindDisplayFile(DisplayReader& reader, std::string_view base, std::string_view extension) {
  const DoorState& door = Door();
  const Text name(base);
  if (door.AvatarMode && OpenDisplayFile(reader, (name + ".AVT").view())) return true;
  if (door.AnsiMode && OpenDisplayFile(reader, (name + ".ANS").view())) return true;
  if (OpenDisplayFile(reader, (name + ".ASC").view())) return true;
  return OpenDisplayFile(reader, (name + "." + extension).view());
}

bool KeyDuringDisplay(DisplayState& display) {
  uint8_t key = GetKey();
  if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
  if (key != 0 && display.AbortKeys.view().find(static_cast<char>(key)) != std::string_view::npos) {
    StopDisplay(static_cast<char>(key));
    return true;
  }
  if (key == 0) {
    DispatchSysopKey();
    return false;
  }
  const bool stop_keys = display.StopKeys && display.StopKeysOn;
  if (key == 'S' && stop_keys) {
    StopDisplay('S');
    return true;
  }
  if (key == 'P' && stop_keys) AnswerKey();
  return false;
}

namespace {

// Between two waits for the line during a display: the clock, and a key of
// either side; true when a key was taken. Inside a sequence neither: their
// drawing would cut it (the minutes are counted once it is over).
bool KeysWhileTheLineWaits(DisplayState& display) {
  if (SequenceActive()) return false;
  Tick();
  if (!InputWaiting()) return false;
  if (KeyDuringDisplay(display)) display.Finished = true;
  return true;
}

}  // namespace

void DrainDuringDisplay(DisplayState& display) {
  DrainOutput([&display] { return KeysWhileTheLineWaits(display); });
}

bool ShowFile(std::string_view name, bool interpret_codes, bool paging, bool stop_keys,
              std::string_view abort_keys) {
  Door().AbortKey = "";
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  DisplayReader reader;
  if (!FindDisplayFile(reader, base, extension)) return false;

  DisplayState display;
  display.Paging = display.PagingOn = paging;
  display.StopKeys = display.StopKeysOn = stop_keys;
  display.AbortKeys = abort_keys;
  FreshLine();
  int end_padding = 0;
  OutputPace pace;
  pace.LookNext();  // a key typed before the display stops it after its first run
  while (!display.Finished) {
    // A slow line's wait for room is made here, with the keys watched, and
    // not inside the driver, which would hold them until the line took half
    // its buffer.
    if (!Door().LocalMode && !OutputRoom()) {
      WaitForRoom([&display] { return display.Finished || KeysWhileTheLineWaits(display); });
      if (display.Finished) break;
    }
    std::size_t written = 0;
    if (const std::string_view run = reader.Run(kMostRun); !run.empty()) {
      WriteBoth(run);
      written = run.size();
    } else {
      const uint8_t c = reader.Next();
      written = 1;
      if (!SequenceActive() && c == 10) ++display.LineCount;
      if (SequenceActive() || !interpret_codes) {
        if (c == DisplayReader::kEndOfText && !SequenceActive()) display.Finished = true;
        else if (reader.AtEnd() && ++end_padding > kMaxEndPadding) display.Finished = true;
        else WriteChar(c);
      } else {
        Interpret(c, reader, display);
        if (c == 1) pace.LookNext();  // a key typed at the wait for Enter acts before more is shown
      }
    }
    if (!display.Finished && PromptDue(display)) {
      switch (PagePrompt(display)) {
        case PromptAnswer::Stop: return true;
        case PromptAnswer::NoMorePaging: display.PagingOn = false; break;
        case PromptAnswer::GoOn: break;
      }
      pace.LookNext();
    }
    // A look when one is due, but outside a sequence: the minute handler's
    // and the status line's drawing, and a stop, would cut the sequence and
    // show its rest as text. A file that never leaves a sequence still has
    // its minutes counted.
    if (!display.Finished && pace.Due(written)) {
      if (!SequenceActive()) {
        pace.Looked();
        RefreshStatusTimes();
        if (InputWaiting()) display.Finished = KeyDuringDisplay(display);
      } else if (pace.Overdue()) {
        Tick();
      }
    }
  }
  DrainDuringDisplay(display);
  reader.Close();
  ResetColour();
  FreshLine();
  return true;
}

}  // namespace vek
