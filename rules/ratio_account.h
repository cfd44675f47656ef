// One user's download account under the rule in force, and the verdict on
// it: the arithmetic the door's report and the maintenance run's verdict
// both stand on, so that the two cannot disagree. Signed 32-bit figures
// that wrap, as the board's have always done.
#pragma once

#include <cstdint>

#include "rules/rule_settings.h"

namespace vek {

// The user's counters, as the record holds them.
struct AccountCounters {
  int32_t UploadsK = 0, DownloadsK = 0;
  int32_t Uploads = 0, Downloads = 0;  // files
  int32_t MsgsPosted = 0;
  uint8_t Flags[4] = {};  // sets A..D
};

// The rule a level is measured by, as either program's lookup found it.
struct RuleInForce {
  int32_t Ratio = 0;
  bool RuleApplies = false, AtTargetLevel = false;
  int32_t FreeK = 0;  // VEK.CTL's first line: free= of the rule stands in for it
  const RuleSettings* Settings = nullptr;  // none for the default ratio
};

enum class RatioVerdict {
  HighestOk,     // ratio kept; no rule names the level, or it is a to-level
  Raise,         // ratio kept at a rule's from-level
  HighestNotOk,  // ratio not kept, no rule names the level
  Lower,         // ratio not kept: the run lowers (a to-level, or no upload helps)
  UploadMore,    // ratio not kept at a from-level: so much to upload
  Exempt,        // would be lowered, but an exempt flag keeps the level
};

struct RatioAccount {
  int32_t FreeDownloadK = 0;  // the free download in force
  int32_t DistanceK = 0;      // the distance between the K downloaded and the free download
  bool WithinFreeDownload = false;
  int32_t Credit = 0;     // K uploaded x the ratio
  int32_t MsgCredit = 0;  // messages posted x posts= (0 without)
  int32_t Balance = 0;    // DistanceK plus the credits within the free download, less them beyond it
  bool KShort = false;    // downloaded more than the free download and the credits
  // K still to upload: Balance divided by the ratio (0 for a ratio of 0).
  int32_t UploadNeededK = 0;
  // The least K whose upload keeps the K ratio: Balance divided by the
  // ratio, rounded up; 0 when the ratio is kept or no upload helps (a ratio
  // of 0 or below).
  int32_t UploadToKeepK = 0;

  bool FilesInForce = false;  // files= is set
  int32_t FileRatio = 0, FreeFiles = 0;
  int32_t FilesAllowed = 0;  // free files plus files uploaded x the file ratio
  int32_t FilesOver = 0;     // files downloaded less those allowed
  bool FilesShort = false;
  int32_t FilesNeeded = 0;  // files still to upload (0 when no upload earns a file)

  int ExemptFlag = -1;  // the exempt flag the user holds, as a bit; -1 none
  int32_t GraceDays = 0;

  RatioVerdict Verdict = RatioVerdict::HighestOk;
  bool RatioKept() const { return !KShort && !FilesShort; }
};

RatioAccount WeighAccount(const RuleInForce& rule, const AccountCounters& user);

// The counters of any user record of the board's files (USERS.BBS, the
// user inside EXITINFO.BBS), by its accessors.
template <class User>
AccountCounters CountersOf(const User& user) {
  AccountCounters c;
  c.UploadsK = user.UploadsK();
  c.DownloadsK = user.DownloadsK();
  c.Uploads = user.Uploads();
  c.Downloads = user.Downloads();
  c.MsgsPosted = user.MsgsPosted();
  for (int set = 0; set < 4; ++set) c.Flags[set] = user.Flags(set);
  return c;
}

}  // namespace vek
