// The DOS name resolver.
#include "platform/dos/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace vek::platform {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The entry of dir that matches name: the name itself when it exists, else
// the first entry that equals it but for letter case, else the name as given.
std::string MatchComponent(const std::string& dir, const std::string& name) {
  std::string prefix = dir.empty() ? "" : (dir.back() == '/' ? dir : dir + "/");
  if (name == "." || name == ".." || Exists(prefix + name)) return name;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return name;
  std::string found = name;
  std::string best;
  while (dirent* e = readdir(d)) {
    if (SameIgnoringCase(e->d_name, name)) {
      // Directory order is arbitrary; take the smallest match so the choice
      // is the same on every run.
      if (best.empty() || std::string_view(e->d_name) < best) best = e->d_name;
    }
  }
  closedir(d);
  return best.empty() ? found : best;
}

}  // namespace

HostPath ResolveDosPath(std::string_view dos_name) {
  HostPath result;
  std::string name(dos_name);
  for (char& c : name)
    if (c == '\\') c = '/';

  std::string root;  // where the path starts: a drive's directory, "/" or "" (relative)
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    std::string setting = std::string("VEK_DRIVE_") + drive;
    const char* mapped = std::getenv(setting.c_str());
    if (!mapped || !*mapped) {
      result.error = "drive " + std::string(1, drive) + ": is not mapped to a directory; set " +
                     setting + " to one (for example " + setting + "=/srv/bbs)";
      return result;
    }
    root = mapped;
    name = name.substr(2);
    // "C:NAME" is relative to the drive's current directory; a drive has no
    // current directory here, so it is its root.
    if (name.empty() || name[0] != '/') name = "/" + name;
    if (root.size() > 1 && root.back() == '/') root.pop_back();
  } else if (!name.empty() && name[0] == '/') {
    root = "";
  }

  bool trailing = !name.empty() && name.back() == '/';
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);

  std::string path = root;
  bool absolute = !name.empty() && name[0] == '/';
  if (absolute && path.empty()) path = "/";
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string matched = MatchComponent(path, parts[i]);
    if (path.empty())
      path = matched;
    else if (path.back() == '/')
      path += matched;
    else
      path += "/" + matched;
  }
  if (path.empty()) path = absolute ? "/" : ".";
  if (trailing && path.back() != '/') path += '/';
  result.ok = true;
  result.path = path;
  return result;
}

std::string ShownHostPath(std::string_view dos_name) {
  const HostPath host = ResolveDosPath(dos_name);
  if (!host.ok) return std::string(dos_name) + " (" + host.error + ")";
  if (!host.path.empty() && host.path[0] == '/') return host.path;
  char buffer[4096];
  std::string path = ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
  if (path.back() != '/') path += '/';
  std::string_view rest = host.path;
  if (rest.substr(0, 2) == "./") rest.remove_prefix(2);
  return path + std::string(rest);
}

}  // namespace vek::platform
