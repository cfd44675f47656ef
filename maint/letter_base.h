// The base the run posts its letters to, whatever its area keeps them in:
// one interface for what the run, the letter note and --check need of a
// letter base, with a Hudson and a JAM implementation over msgbase/, chosen
// once from the area's kind by MakeLetterBase. A new format is one more
// implementation in letter_base.cpp and its case there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/message_areas.h"
#include "common/check_report.h"
#include "common/lenstr.h"
#include "msgbase/msg_error.h"
#include "msgbase/msg_text.h"
#include "platform/clock.h"

namespace vek {

// What a letter carries besides its text; the names are at most 35
// characters, as every base keeps them.
struct LetterHead {
  Text From, To, Subject;
  bool Private = false;
  platform::CalendarDate Date;
  platform::TimeOfDay Time;
};

class LetterBase {
 public:
  virtual ~LetterBase() = default;

  // Opens the base, putting right what an interrupted post left; refused
  // with the words a sysop reads after "Cannot open message base".
  virtual MsgResult Open() = 0;
  // Posts one letter to the base's board.
  virtual MsgResult Post(const LetterHead& head, const MsgText& text) = 0;
  virtual MsgResult Close() = 0;
  // The messages in the open base by its index file as it is now (another
  // program may have posted since the base was read): a post that landed
  // has added one.
  virtual uint32_t MessageCount() = 0;

  // The letter note's byte for the base (0 for the Hudson base, 1 for a
  // JAM base, as notes keep it on disk), and whether a note with that byte
  // and board was made for this base.
  virtual uint8_t NoteKind() const = 0;
  virtual bool HoldsNote(uint8_t kind, uint32_t board) const = 0;

  // --check, reading only. Whether the base is also the base of `area`
  // (one object per base); what is said of the base once before the board
  // list, its words on the list's line of `area`, and its found line after
  // the list.
  virtual bool Serves(const MessageArea& area) const = 0;
  virtual void CheckBefore(CheckReport&) {}
  virtual std::string CheckArea(const MessageArea& area, CheckReport& out) = 0;
  virtual void CheckAfter(CheckReport&) {}
};

// Where the board keeps its bases: CONFIG.RA's message base directory (the
// Hudson base; with its separator) and the system directory, where a JAM
// base's relative name starts.
struct LetterBasePlaces {
  Text HudsonDir;
  Text SystemDir;
};

// Start-up of every kind of base: the Hudson base's directory becomes the
// current one, and an open base is closed at every end of the program.
void LetterBasesStart();

// The base of board `board`, whose area is `area`: its own JAM base for a
// JAM area, else the Hudson base (also when no area names the board).
std::unique_ptr<LetterBase> MakeLetterBase(const MessageArea* area, int board, const LetterBasePlaces& places);

// A JAM area's base as MESSAGES.RA names it: a full DOS or Linux name as it
// stands, a relative one in the system directory.
Text JamBaseName(const Text& jam_base, const Text& system_dir);

// The bases of the board's areas for --check, one object per base, in the
// order of their first area.
class LetterBases {
 public:
  explicit LetterBases(LetterBasePlaces places) : places_(std::move(places)) {}
  LetterBase& For(const MessageArea& area);
  const std::vector<std::unique_ptr<LetterBase>>& All() const { return bases_; }

 private:
  LetterBasePlaces places_;
  std::vector<std::unique_ptr<LetterBase>> bases_;
};

}  // namespace vek
