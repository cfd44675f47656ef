// The error codes of both message bases, the Hudson base (hudson_base.h) and
// the JAM base (jam_base.h), and the words a sysop reads for each. The bases
// return a code (0 for success) with its words and never end the program;
// the callers decide what to do with them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vek {

// The DOS / file-layer numbers where the failure is the file system's, and
// our own refusals where a post would break the format.
namespace msg_error {
constexpr int16_t kNone = 0;
constexpr int16_t kFileNotFound = 2;
constexpr int16_t kPathNotFound = 3;
constexpr int16_t kAccessDenied = 5;
constexpr int16_t kDiskRead = 100;
constexpr int16_t kDiskWrite = 101;
constexpr int16_t kFileNotOpen = 103;
constexpr int16_t kNotFound = -1;          // FindHudsonIndex has no such number
constexpr int16_t kNumbersFull = -2;       // HighMsg is 32767: no next number
constexpr int16_t kTextFull = -3;          // MSGTXT.BBS would pass 65535 blocks
constexpr int16_t kBadBoard = -4;          // board outside 1..200
constexpr int16_t kNumberTaken = -5;       // the index already reaches the number
constexpr int16_t kCounters = -6;          // MSGINFO.BBS's numbers cannot hold the next message
constexpr int16_t kIndexOrder = -7;        // MSGIDX.BBS is not in ascending order
constexpr int16_t kFilesDisagree = -8;     // index, headers and addressees differ in count
constexpr int16_t kLocked = -9;            // another program holds the base's lock
// The JAM base's own.
constexpr int16_t kNotJamBase = -20;   // a .jhr without the "JAM\0" signature
constexpr int16_t kJamBaseFull = -21;  // a file or the numbering would pass 32 bits
}  // namespace msg_error

// What an operation of a base came to: its code, and for a failure the line
// a sysop reads after "Cannot open message base" or "Cannot write message",
// naming the file ("/srv/bbs/MSGBASE/MSGINFO.BBS is 500 bytes, ..."). The
// words are empty for success and for a base not open.
struct MsgResult {
  int16_t code = msg_error::kNone;
  std::string words;

  bool Ok() const { return code == msg_error::kNone; }
};

// The two bases name what a code concerns differently: a Hudson base by
// the one file of its five, a JAM base by the base, whichever of its four
// files it was.
enum class MsgBaseKind { kHudson, kJam };

// The line a sysop reads for a code after "Cannot open message base" or
// "Cannot write message"; for kLocked, the line itself. `where` is, for a
// Hudson base, the file (its directory and the upper-case name boards give
// it), for a JAM base its path and name without extension. A Hudson
// refusal whose judgement found numbers says them instead, in its
// MsgResult's words. Empty for kNone and for the codes the caller's line says all
// of: kFileNotFound (a file gone between two looks), kFileNotOpen and
// kNotFound.
std::string MsgErrorText(int16_t code, MsgBaseKind kind, std::string_view where = {});

// Whether a code says a Hudson base can take no further letter, however
// sound it is: its message numbers or text blocks are used up.
bool HudsonBaseIsFull(int16_t code);
// A file of the base that could not be made, opened, read or written: its
// words are followed by the system's.
bool MsgIoError(int16_t code);

}  // namespace vek
