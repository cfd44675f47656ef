// DOS names to host paths. The board's files name directories the DOS way
// (C:\RA\MSGBASE\); Linux boards write /srv/bbs/. Both work: "\" and "/"
// separate, a drive letter maps through VEK_DRIVE_<letter>, and each part of
// the path is matched without regard to letter case when the exact name is
// not there, as DOS matches names.
#pragma once

#include <string>
#include <string_view>

namespace vek::platform {

struct HostPath {
  bool ok = false;
  std::string path;   // the host path when ok
  std::string error;  // why not, naming the setting to fix
};

HostPath ResolveDosPath(std::string_view dos_name);

// A name as this machine finds it, for a person to read: the host path,
// made whole from the current directory; the name and the reason when it
// cannot be resolved.
std::string ShownHostPath(std::string_view dos_name);

}  // namespace vek::platform
