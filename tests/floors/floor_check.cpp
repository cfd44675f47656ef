// Reading the floor table and checking the tree's includes against it.
#include "tests/floors/floor_check.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace vek::floors {
namespace fs = std::filesystem;

namespace {

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

bool IsSource(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".h" || e == ".cpp" || e == ".in" || e == ".hpp" || e == ".cc";
}

// Folders left to the test and bench builds, and the build trees.
bool IsOutsideProduct(const std::string& top) {
  return top == "tests" || top == "bench" || top == "build" || top.starts_with(".");
}

}  // namespace

FloorTable ParseFloorTable(std::string_view markdown, std::vector<std::string>* errors) {
  FloorTable t;
  std::istringstream in{std::string(markdown)};
  std::string line;
  int n = 0;
  bool inside = false, seen = false;
  while (std::getline(in, line)) {
    ++n;
    const std::string l = Trim(line);
    if (!inside) {
      if (l == "```floors") inside = seen = true;
      continue;
    }
    if (l == "```") {
      inside = false;
      continue;
    }
    if (l.empty() || l[0] == '#') continue;
    const std::string where = "HACKING.md:" + std::to_string(n) + ": ";
    if (l.starts_with("except ")) {
      const std::size_t arrow = l.find(" -> ");
      if (arrow == std::string::npos) {
        errors->push_back(where + "an exception is \"except file -> header\"");
        continue;
      }
      t.exceptions.insert({Trim(l.substr(7, arrow - 7)), Trim(l.substr(arrow + 4))});
      continue;
    }
    const std::size_t colon = l.find(':');
    std::string folder = colon == std::string::npos ? "" : Trim(l.substr(0, colon));
    const std::string floor = colon == std::string::npos ? "" : Trim(l.substr(colon + 1));
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (folder.empty() || floor.empty() || !std::all_of(floor.begin(), floor.end(), ::isdigit)) {
      errors->push_back(where + "a floor line is \"folder: number\"");
      continue;
    }
    if (!t.floors.emplace(folder, std::stoi(floor)).second) errors->push_back(where + folder + " has two floors");
  }
  if (!seen) errors->push_back("HACKING.md: no ```floors block");
  if (inside) errors->push_back("HACKING.md: the ```floors block does not end");
  return t;
}

std::optional<std::string> FolderOf(const FloorTable& table, std::string_view path) {
  std::optional<std::string> best;
  for (const auto& [folder, floor] : table.floors) {
    (void)floor;
    if (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/' &&
        (!best || folder.size() > best->size()))
      best = folder;
  }
  return best;
}

std::vector<Include> FindIncludes(const fs::path& root, const FloorTable& table) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> found;
  for (const auto& [folder, floor] : table.floors) {
    (void)floor;
    const fs::path dir = root / folder;
    if (!fs::is_directory(dir)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
      const std::string rel = fs::relative(p, root).generic_string();
      if (FolderOf(table, rel) != folder) continue;  // a sub-folder with a floor of its own
      std::ifstream in(p);
      std::string line;
      int n = 0;
      std::smatch m;
      while (std::getline(in, line)) {
        ++n;
        if (std::regex_search(line, m, kInclude)) {
          std::string header = m[1].str();
          // A header named without its folder is its includer's neighbour.
          if (header.find('/') == std::string::npos) header = fs::path(rel).parent_path().generic_string() + "/" + header;
          found.push_back({rel, n, header});
        }
      }
    }
  }
  return found;
}

std::vector<std::string> CheckFloors(const fs::path& root, const FloorTable& table) {
  std::vector<std::string> problems;
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string top = entry.path().filename().string();
    if (entry.is_directory() && !IsOutsideProduct(top) && fs::exists(entry.path() / "CMakeLists.txt") &&
        !table.floors.count(top))
      problems.push_back(top + "/: a folder of the build with no floor in HACKING.md");
  }
  std::set<std::pair<std::string, std::string>> used;
  for (const Include& inc : FindIncludes(root, table)) {
    const std::string where = inc.file + ":" + std::to_string(inc.line) + ": includes \"" + inc.header + "\"";
    const std::string own = *FolderOf(table, inc.file);
    const int own_floor = table.floors.at(own);
    if (inc.header.starts_with("tests/")) {
      problems.push_back(where + ": product code (" + own + ", floor " + std::to_string(own_floor) +
                         ") never includes tests/");
      continue;
    }
    const std::optional<std::string> other = FolderOf(table, inc.header);
    if (!other) {
      problems.push_back(where + ": a folder with no floor in HACKING.md");
      continue;
    }
    if (*other == own) continue;
    const int other_floor = table.floors.at(*other);
    if (other_floor < own_floor) continue;
    if (table.exceptions.count({inc.file, inc.header})) {
      used.insert({inc.file, inc.header});
      continue;
    }
    problems.push_back(where + ": " + *other + " is on floor " + std::to_string(other_floor) + ", " +
                       (other_floor == own_floor ? "beside " : "above ") + own + " on floor " +
                       std::to_string(own_floor));
  }
  for (const auto& e : table.exceptions)
    if (!used.count(e))
      problems.push_back("HACKING.md: the exception " + e.first + " -> " + e.second +
                         " no longer occurs: take it out of the table");
  return problems;
}

std::string DrawFloors(const fs::path& root, const FloorTable& table) {
  std::map<std::string, std::set<std::string>> below;
  for (const auto& [folder, floor] : table.floors) {
    (void)floor;
    below[folder];
  }
  for (const Include& inc : FindIncludes(root, table)) {
    const std::string own = *FolderOf(table, inc.file);
    const std::optional<std::string> other = FolderOf(table, inc.header);
    if (other && *other != own) below[own].insert(*other);
    if (inc.header.starts_with("tests/")) below[own].insert("tests");
  }
  std::map<std::string, int> height;
  std::set<std::string> on_path;
  std::string circle;
  std::function<int(const std::string&)> floor_of = [&](const std::string& f) -> int {
    if (auto it = height.find(f); it != height.end()) return it->second;
    if (on_path.count(f)) {
      circle = f;
      return 0;
    }
    on_path.insert(f);
    int h = 0;
    for (const std::string& g : below[f]) h = std::max(h, floor_of(g) + 1);
    on_path.erase(f);
    return height[f] = h;
  };
  std::ostringstream out;
  for (const auto& [folder, deps] : below) {
    out << folder << ": floor " << floor_of(folder) << " by its includes, " << table.floors.at(folder)
        << " in the table; includes";
    if (deps.empty()) out << " nothing outside itself";
    for (const std::string& d : deps) out << ' ' << d;
    out << '\n';
  }
  out << (circle.empty() ? "no circle\n" : "a circle through " + circle + "\n");
  return out.str();
}

}  // namespace vek::floors
