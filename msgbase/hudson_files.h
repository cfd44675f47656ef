// The five files of a Hudson message base: their names, their records read
// and written in place, their sizes, and the lock other programs take while
// they change the base.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/lenstr.h"
#include "msgbase/hudson_records.h"
#include "msgbase/msg_error.h"
#include "platform/dos/dos_file.h"

namespace vek {

enum HudsonBaseFile { kMsgIdx, kMsgInfo, kMsgHdr, kMsgTxt, kMsgToIdx, kHudsonBaseFiles };

// The sizes of the five files in bytes, in the order of HudsonBaseFile.
using HudsonSizes = std::array<uint64_t, kHudsonBaseFiles>;
// Each file as a sysop finds it: the base directory and the upper-case
// name boards give it.
using HudsonNames = std::array<std::string, kHudsonBaseFiles>;

// The host file names of the base (lower case, as the poster creates them),
// for tools and tests.
std::string_view HudsonFileName(HudsonBaseFile file);
// The length of one record of the file.
std::size_t HudsonRecordSize(HudsonBaseFile file);

struct HudsonFiles {
  LenStr<79> BaseDir;
  std::array<platform::DosFile, kHudsonBaseFiles> files;

  Text Path(HudsonBaseFile file) const;
  std::string Named(HudsonBaseFile file) const;
  HudsonNames Names() const;

  // The whole n bytes at `position`, or false.
  bool ReadAt(HudsonBaseFile file, uint64_t position, void* bytes, std::size_t n);
  // Record `record` of the file: 0, or kFileNotOpen / kDiskWrite.
  int16_t WriteRecord(HudsonBaseFile file, uint64_t record, const uint8_t* bytes);
  // MSGINFO.BBS as it reads: 406 bytes, those past a short file zero; a file
  // not made yet reads as empty.
  bool ReadInfo(MsgInfo& info);
  // The sizes now; a file not there yet (judged before it is created) reads
  // as empty. On failure `failed` names the file.
  bool CurrentSizes(HudsonSizes& sizes, HudsonBaseFile* failed = nullptr);

  // The lock of the base, held for every change: false when another program
  // keeps it longer than `wait_ms`.
  bool Lock(int wait_ms);
  void Unlock();

  void CloseAll();
};

}  // namespace vek
