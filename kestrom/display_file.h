// The board's display files (.AVT, .ANS, .ASC) shown to the caller and on
// the local screen, with their control characters and macro codes.
//
// A file is looked for as NAME.AVT (AVATAR callers), NAME.ANS (ANSI
// callers), NAME.ASC, then NAME with the extension the caller of ShowFile
// gave; each first in the current directory, then in CONFIG.RA's text-file
// directory. Names are matched without regard to letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/lenstr.h"
#include "platform/dos/dos_file.h"

namespace vek {

// Shows the display file `name` (no extension, or one to fall back on); true
// when a variant was found and shown (also when it was stopped), false when
// none was found, in which case nothing was written. A key of `abort_keys`
// pressed by the caller stops it and is left in DoorState.AbortKey.
bool ShowFile(std::string_view name, bool interpret_codes, bool paging, bool stop_keys,
              std::string_view abort_keys);

// A display file read one character at a time through a buffer. Past its
// end it yields Ctrl-Z, the DOS end-of-text mark, for as long as it is read.
class DisplayReader {
 public:
  static constexpr uint8_t kEndOfText = 26;

  bool Open(std::string_view dos_name);
  bool IsOpen() const { return file_.has_value(); }
  uint8_t Next();
  // The bytes up to the next one the display acts on (a control character
  // of the file, a line end, Ctrl-Z), at most `most` of them: a run that
  // goes to the caller and the screen as it is. Empty when the next byte is
  // such a one, or at the end of the file.
  std::string_view Run(std::size_t most);
  // True once a read has gone past the last byte of the file.
  bool AtEnd() const { return at_end_; }
  void Close();

 private:
  bool Fill();

  std::optional<platform::DosFile> file_;
  uint8_t buffer_[4096] = {};
  std::size_t pos_ = 0, len_ = 0;
  bool at_end_ = false;
};

// Opens `name` from the current directory, else from the text-file directory.
bool OpenDisplayFile(DisplayReader& reader, std::string_view name);
// Opens the first variant of `base` that exists (see above).
bool FindDisplayFile(DisplayReader& reader, std::string_view base, std::string_view extension);

// One display in progress.
struct DisplayState {
  int32_t LineCount = 0;  // LFs since the last page prompt or form feed
  bool Paging = false;    // the paging argument
  bool PagingOn = false;  // page prompts now (Ctrl-D on, Ctrl-E and "=" off)
  bool StopKeys = false;  // the stop-keys argument
  bool StopKeysOn = false;  // S and P now (Ctrl-C on, Ctrl-B off)
  bool Finished = false;
  Text AbortKeys;
};

// Handles one key of the caller or the sysop; true when the display is to stop.
bool KeyDuringDisplay(DisplayState& display);
// In a remote call, waits for the caller's output to drain (or the carrier
// to go), handling keys meanwhile.
void DrainDuringDisplay(DisplayState& display);

// The page prompt's text, from the board's configuration.
Text PagePromptText();

}  // namespace vek
