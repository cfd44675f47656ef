// Posting into the board's Hudson message base: the five files in the
// message base directory (hudson_files.h), the index held in memory while
// the base is open, and the counters; the judgement of whether the files
// agree is hudson_agreement.h's. Operations return a code of msg_error.h
// with its words.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/lenstr.h"
#include "msgbase/hudson_files.h"
#include "msgbase/hudson_records.h"
#include "msgbase/msg_error.h"
#include "msgbase/msg_text.h"

namespace vek {

// The module's state record: the files (BaseDir, files) and what was read
// of them.
struct HudsonBaseState : HudsonFiles {
  std::vector<MsgIdxEntry> MsgIndex;  // its size is the capacity
  int IndexCount = 0;
  MsgInfo Info;
  bool Open = false;
  // How long a post waits for another program to let go of the base.
  int LockWaitMs = 10000;
  // A base whose files disagree in a way no interrupted post explains is
  // left as it is; the open, or every post after a reload, is refused with
  // this code and its words.
  MsgResult Refusal;
  // What the last load put right (an interrupted post taken back).
  bool Repaired = false;
  // The file sizes as last read or written: a post that finds them or
  // MSGINFO.BBS changed reloads the base, since another program posted.
  HudsonSizes SeenSizes{};
  bool Stale = false;  // a post failed half-way: reload before the next
};

HudsonBaseState& HudsonBase();

// Start-up: the base directory becomes the current directory, and an open
// base is closed at every end of the program.
void HudsonBaseStart();

// Takes at most 79 characters, expands to a full path (empty: the current
// directory), keeps at most 79 and ends it with a backslash.
void SetHudsonBasePath(std::string_view directory);

// Opens (creating what is missing) the five files and loads index and info,
// under the base's lock, putting right what an interrupted post left. A base
// nothing explains, or one that has no room for a letter, is refused with
// its code and words, every byte as it was and no missing file made.
MsgResult OpenHudsonBase();
// Judges the base in the base directory as OpenHudsonBase does, reading only:
// nothing is created, locked or put right. 0 when an open would take it
// (what an interrupted post left is no fault), else the open's code with
// words.
MsgResult JudgeHudsonBase();
// Posts a message whose MsgNum is HighMsg + 1, under the base's lock.
// Refused without writing anything when the base has no room for it or
// its files disagree.
MsgResult PostHudsonMessage(MsgHeader& header, const MsgText& text);
// Closes all five files; the code of the last close that failed, else 0.
MsgResult CloseHudsonBase();
// The index position of a message number, or -1.
int FindHudsonIndex(int16_t number);

}  // namespace vek
