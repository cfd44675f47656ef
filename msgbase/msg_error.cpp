// The words for the message bases' error codes.
#include "msgbase/msg_error.h"

namespace vek {

// Turns a failure code into the line a sysop reads, choosing the wording by the kind of base,
// since a Hudson base is named by one file and a JAM base by its path without extension. It only
// builds a string from its arguments and keeps no state, so it can be called at any point after a
// failure.
std::string MsgErrorText(int16_t code, MsgBaseKind kind, std::string_view where) {
  const bool jam = kind == MsgBaseKind::kJam;
  const std::string w(where);
  // A JAM `where` names no single file, so the file-system cases read "a file of /bbs/ECHO cannot
  // be read", where a Hudson base gives the file's name alone.
  const std::string file = jam ? "a file of " + w : w;
  switch (code) {
    case msg_error::kLocked: return "Message base is locked by another program";
    case msg_error::kPathNotFound: return jam ? "the files of " + w + " cannot be made" : w + " cannot be created";
    case msg_error::kAccessDenied: return file + " cannot be opened for reading and writing";
    case msg_error::kDiskRead: return file + " cannot be read";
    case msg_error::kDiskWrite: return file + " cannot be written";
    case msg_error::kNumbersFull: return "Message base is full (message number 32767): pack or renumber it";
    case msg_error::kTextFull: return "Message base is full (65535 text blocks in MSGTXT.BBS): pack it";
    case msg_error::kJamBaseFull:
      return "Message base is full (" + w + ": a file or the message numbers would pass 32 bits): pack it";
    case msg_error::kNotJamBase: return w + ".jhr is no JAM base: its header lacks the JAM signature";
    case msg_error::kFilesDisagree:
      return jam ? w + ".jhr, .jdx and .jdt disagree in a way no interrupted post explains"
                 : w + " disagrees with the other files of the base in a way no interrupted post explains";
    case msg_error::kBadBoard: return "a letter to a board that is none of 1 to 200";
    case msg_error::kNumberTaken: return w + " already reaches the letter's number";
    case msg_error::kCounters: return w + ": its numbers cannot hold the next message";
    case msg_error::kIndexOrder: return w + " is out of order";
    // A number without a case also ends here, so callers must cope with having no words.
    default: return "";
  }
}

bool MsgIoError(int16_t code) {
  return code == msg_error::kPathNotFound || code == msg_error::kAccessDenied || code == msg_error::kDiskRead ||
         code == msg_error::kDiskWrite;
}

bool HudsonBaseIsFull(int16_t code) { return code == msg_error::kNumbersFull || code == msg_error::kTextFull; }

}  // namespace vek
