// Reading the floor table and checking the tree's includes against it, and
// HACKING.md's file lines against the tree's files.
#include "tests/floors/floor_check.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <fnmatch.h>  // the .gitignore's patterns, for a tree without git
#include <stdio.h>    // popen, for git

namespace vek::floors {
namespace fs = std::filesystem;

namespace {

// Reads the floor table out of HACKING.md's text, holds the includes of the table's folders
// against it, and compares the tree's files with HACKING.md's file lines. FolderOf ties the parts
// together: it gives a path to its longest matching folder, so each source file is read once,
// under its own folder, and an included header finds its floor the same way. ForEachInclude does
// the reading; FindIncludes and CheckSystemHeaders sit on it, and CheckFloors and DrawFloors work
// from what FindIncludes returns. Broken rules come back as lines of text, with an empty list for
// a tree that keeps them. The table has to be parsed before anything else can run.
std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  // A carriage return is cut at the end alone, where getline leaves it in a file with CRLF line
  // ends.
  return std::string(s);
}

// Only the last extension counts, and its case matters: "config.h.in" is a source through ".in".
bool IsSource(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".h" || e == ".cpp" || e == ".in" || e == ".hpp" || e == ".cc";
}

// Folders left to the test and bench builds, and the build trees.
bool IsOutsideProduct(const std::string& top) {
  return top == "tests" || top == "bench" || top == "build" || top.starts_with(".");
}

// The source files of a folder of the table that are its own (not of a
// sub-folder with a floor of its own), relative to the root, sorted.
std::vector<std::string> OwnSources(const fs::path& root, const FloorTable& table, const std::string& folder) {
  std::vector<std::string> own;
  const fs::path dir = root / folder;
  // A folder named in the table but absent from the tree has no sources; without this test the
  // iterator below would throw.
  if (!fs::is_directory(dir)) return own;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && IsSource(entry.path())) {
      // The generic form has '/' on every platform, as the table's folder names do.
      const std::string rel = fs::relative(entry.path(), root).generic_string();
      // Walking "low" also meets low/wing/wing.h, but FolderOf gives that file to "low/wing".
      // Without the comparison its includes would be reported once for each folder that holds it.
      if (FolderOf(table, rel) == folder) own.push_back(rel);
    }
  // Directory iteration has no set order; sorting keeps the problems in the same order from run to
  // run.
  std::sort(own.begin(), own.end());
  return own;
}

// The folder of the table that may include system headers, with its wings.
bool MayIncludeSystemHeaders(const std::string& folder) {
  // The slash matters: "platform/line" passes, while a folder such as "platforms" does not.
  return folder == "platform" || folder.starts_with("platform/");
}

// Every include of the folders of the table, in their own sources: `angle`
// for one in <...>, else one in quotes; the header as written.
using IncludeTaker = std::function<void(const std::string& rel, int line, bool angle, const std::string& header)>;
void ForEachInclude(const fs::path& root, const FloorTable& table, const IncludeTaker& take) {
  // Group 1 holds a quoted name and group 2 one in angle brackets, and just one of them matches.
  // Spaces around the '#' are accepted. The pattern starts at the line's beginning, so an include
  // behind // is passed over, but the reading is line by line and takes no notice of #if.
  static const std::regex kInclude(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re");
  for (const auto& [folder, floor] : table.floors) {
    (void)floor;
    for (const std::string& rel : OwnSources(root, table, folder)) {
      std::ifstream in(root / rel);
      std::string line;
      int n = 0;
      std::smatch m;
      while (std::getline(in, line)) {
        ++n;
        if (std::regex_search(line, m, kInclude)) take(rel, n, m[2].matched, m[m[2].matched ? 2 : 1].str());
      }
    }
  }
}

// Every <...> include outside platform/ that is not of the C++ standard
// library.
void CheckSystemHeaders(const fs::path& root, const FloorTable& table, std::vector<std::string>* problems) {
  ForEachInclude(root, table, [&](const std::string& rel, int line, bool angle, const std::string& header) {
    // FolderOf has a value for every path that arrives here, since OwnSources keeps a file only
    // when FolderOf names its folder.
    if (angle && !IsStandardHeader(header) && !MayIncludeSystemHeaders(*FolderOf(table, rel)))
      problems->push_back(rel + ":" + std::to_string(line) + ": includes <" + header +
                          ">: not of the C++ standard library, and only platform/ includes system headers");
  });
}

// What a shell command prints, and whether it ended well.
std::optional<std::string> CommandOutput(const std::string& command) {
  // The command goes through the shell, so a path put into it has to pass through ShellWord first.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  // Any status but 0 discards the output already read. A missing git and a root that is no
  // checkout therefore look alike to TreeFiles, which then walks the tree.
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

// A line of the root's .gitignore: a pattern for a name anywhere, or with a
// leading '/' for a path from the root; with a trailing '/' for folders only.
struct IgnoreRule {
  // The pattern is kept without its outer slashes, which live on as the two flags: "/out/" becomes
  // "out", anchored and for folders only, while "*.swp" has neither flag.
  std::string pattern;
  bool anchored = false, folders_only = false;
};

// A missing .gitignore gives no rules, as the first getline already fails. Lines that begin with
// '!' are skipped, so a pattern that takes a name back in has no effect on the walk.
std::vector<IgnoreRule> ReadGitignore(const fs::path& root) {
  std::vector<IgnoreRule> rules;
  std::ifstream in(root / ".gitignore");
  for (std::string line; std::getline(in, line);) {
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == '!') continue;
    IgnoreRule r;
    if (line.back() == '/') {
      r.folders_only = true;
      line.pop_back();
    }
    if (line.front() == '/') {
      r.anchored = true;
      line.erase(0, 1);
    }
    r.pattern = line;
    if (!r.pattern.empty()) rules.push_back(r);
  }
  return rules;
}

// An anchored rule is matched against the whole path from the root, with FNM_PATHNAME so that '*'
// stops at a '/'; any other rule is matched against the last part of the path. A file inside an
// ignored folder does not match by that alone, so the caller must not descend into such a folder.
bool Ignored(const std::vector<IgnoreRule>& rules, const std::string& rel, const std::string& name, bool folder) {
  for (const IgnoreRule& r : rules)
    if ((folder || !r.folders_only) &&
        fnmatch(r.pattern.c_str(), (r.anchored ? rel : name).c_str(), r.anchored ? FNM_PATHNAME : 0) == 0)
      return true;
  return false;
}

// Inside single quotes the shell takes everything literally but the quote itself. That one is
// written by closing the quotes, adding an escaped quote and opening them again: it's becomes
// 'it'\''s'.
std::string ShellWord(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

bool IsStandardHeader(std::string_view header) {
  // Names must match exactly, and the C headers stand here under their C++ names: <cstdio> is
  // standard, <stdio.h> is not. A header missing from this set is reported wherever a folder
  // outside platform/ includes it.
  static const std::set<std::string_view> kStandard{
      "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "cassert", "cctype", "cerrno",
      "cfenv", "cfloat", "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "codecvt",
      "compare", "complex", "concepts", "condition_variable", "coroutine", "csetjmp", "csignal", "cstdarg",
      "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "cuchar", "cwchar", "cwctype", "deque",
      "exception", "execution", "expected", "filesystem", "flat_map", "flat_set", "format", "forward_list",
      "fstream", "functional", "future", "generator", "initializer_list", "iomanip", "ios", "iosfwd",
      "iostream", "istream", "iterator", "latch", "limits", "list", "locale", "map", "mdspan", "memory",
      "memory_resource", "mutex", "new", "numbers", "numeric", "optional", "ostream", "print", "queue",
      "random", "ranges", "ratio", "regex", "scoped_allocator", "semaphore", "set", "shared_mutex",
      "source_location", "span", "spanstream", "sstream", "stack", "stacktrace", "stdexcept", "stdfloat",
      "stop_token", "streambuf", "string", "string_view", "syncstream", "system_error", "thread", "tuple",
      "type_traits", "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility", "valarray",
      "variant", "vector", "version"};
  return kStandard.count(header) != 0;
}

// Lines are counted from the top of the whole text, inside the block or not, so errors carry the
// line number in HACKING.md. A bad line is noted and skipped, and reading goes on. Several floors
// blocks add up to one table, which the tests use to extend theirs.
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
      // 7 is the length of "except " and 4 that of " -> ". In "except mid/up.cpp -> top/top.h" the
      // arrow is at 17, so the file is the 10 characters from 7 and the header starts at 21.
      t.exceptions.insert({Trim(l.substr(7, arrow - 7)), Trim(l.substr(arrow + 4))});
      continue;
    }
    const std::size_t colon = l.find(':');
    // Without a colon both parts stay empty, so a line like "mid one" falls into the same error
    // below as one with a missing folder or number.
    std::string folder = colon == std::string::npos ? "" : Trim(l.substr(0, colon));
    const std::string floor = colon == std::string::npos ? "" : Trim(l.substr(colon + 1));
    // "low/" and "low" name the same folder. The slash has to go because FolderOf looks for one
    // right after the folder's name.
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (folder.empty() || floor.empty() || !std::all_of(floor.begin(), floor.end(), ::isdigit)) {
      errors->push_back(where + "a floor line is \"folder: number\"");
      continue;
    }
    // emplace leaves an earlier entry alone, so the first floor given for a folder stands and the
    // second is reported.
    if (!t.floors.emplace(folder, std::stoi(floor)).second) errors->push_back(where + folder + " has two floors");
  }
  if (!seen) errors->push_back("HACKING.md: no ```floors block");
  // An unclosed block has taken the rest of the text as table lines, so this usually follows a run
  // of bad-line errors.
  if (inside) errors->push_back("HACKING.md: the ```floors block does not end");
  return t;
}

std::optional<std::string> FolderOf(const FloorTable& table, std::string_view path) {
  std::optional<std::string> best;
  for (const auto& [folder, floor] : table.floors) {
    (void)floor;
    // The length test comes first so that path[folder.size()] lies within the path. The '/' it
    // looks for keeps "lower/x.h" out of "low". For "low/wing/x.h" both "low" and "low/wing"
    // match, and the longer one wins.
    if (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/' &&
        (!best || folder.size() > best->size()))
      best = folder;
  }
  return best;
}

std::vector<Include> FindIncludes(const fs::path& root, const FloorTable& table) {
  std::vector<Include> found;
  ForEachInclude(root, table, [&](const std::string& rel, int line, bool angle, const std::string& written) {
    if (angle) return;
    std::string header = written;
    // A header named without its folder is its includer's neighbour.
    if (header.find('/') == std::string::npos) header = fs::path(rel).parent_path().generic_string() + "/" + header;
    // The header stored here carries its folder even where the source left it out: "mid.h" in
    // mid/mid.cpp is kept as "mid/mid.h". Exceptions in the table are compared with this full
    // form.
    found.push_back({rel, line, header});
  });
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
  // The exceptions that some include needed. One whose include has become legal is never added,
  // and so is reported at the end just like one whose include is gone.
  std::set<std::pair<std::string, std::string>> used;
  for (const Include& inc : FindIncludes(root, table)) {
    const std::string where = inc.file + ":" + std::to_string(inc.line) + ": includes \"" + inc.header + "\"";
    const std::string own = *FolderOf(table, inc.file);
    const int own_floor = table.floors.at(own);
    // This comes before the floor lookup and the exceptions, so no entry in the table can excuse
    // an include of tests/.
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
    // Without this, a folder's includes of its own headers would count as going beside it, both
    // being on the same floor.
    if (*other == own) continue;
    const int other_floor = table.floors.at(*other);
    // The included folder has to be strictly lower. From mid on floor 1, low on floor 0 passes; a
    // header of side, also on floor 1, needs an exception.
    if (other_floor < own_floor) continue;
    if (table.exceptions.count({inc.file, inc.header})) {
      used.insert({inc.file, inc.header});
      continue;
    }
    problems.push_back(where + ": " + *other + " is on floor " + std::to_string(other_floor) + ", " +
                       (other_floor == own_floor ? "beside " : "above ") + own + " on floor " +
                       std::to_string(own_floor));
  }
  CheckSystemHeaders(root, table, &problems);
  for (const auto& e : table.exceptions)
    if (!used.count(e))
      problems.push_back("HACKING.md: the exception " + e.first + " -> " + e.second +
                         " no longer occurs: take it out of the table");
  return problems;
}

std::vector<std::string> TreeFiles(const fs::path& root) {
  std::vector<std::string> files;
  // With -z git ends each name with a NUL and does not quote it, so names with spaces or other odd
  // characters arrive as they are on disk. Git's own error text is dropped because a root that is
  // no checkout is an expected case.
  if (const auto listed = CommandOutput("git -C " + ShellWord(root.string()) + " ls-files -z 2>/dev/null")) {
    std::istringstream in(*listed);
    // The index still lists a tracked file that was deleted from disk, hence the look at the file
    // itself.
    for (std::string name; std::getline(in, name, '\0');)
      if (!name.empty() && fs::is_regular_file(root / name)) files.push_back(name);
  } else {
    const std::vector<IgnoreRule> ignored = ReadGitignore(root);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      const std::string rel = fs::relative(it->path(), root).generic_string();
      if (it->is_directory()) {
        // The comparison uses the path, not the name, so .ci is let through at the root and stays
        // hidden deeper down. The build test likewise holds at depth 0 alone: build-rel/ is left
        // out, low/build/ is walked.
        const bool hidden = name.starts_with(".") && rel != ".ci";
        if (hidden || (it.depth() == 0 && name.starts_with("build")) || Ignored(ignored, rel, name, true))
          it.disable_recursion_pending();
      } else if (it->is_regular_file() && (!name.starts_with(".") || name == ".gitignore") &&
                 !Ignored(ignored, rel, name, false)) {
        files.push_back(rel);
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> CheckFileLines(std::string_view markdown, const FloorTable& table,
                                        const std::vector<std::string>& files) {
  // For "### the root" the group takes no part in the match and reads as an empty string, which
  // stands for the root below.
  static const std::regex kHeading(R"(^### (?:the root|`([^`]+)/`)$)");
  static const std::regex kFileLine(R"(^- `([^`]+)`: )");
  static const std::regex kFloor(R"(\(floor (\d+))");
  std::vector<std::string> problems;
  std::map<std::string, int> lines;  // path to its line in HACKING.md
  std::istringstream in{std::string(markdown)};
  std::string line;
  std::optional<std::string> folder;  // the heading's; nullopt outside the section
  bool inside = false, described = false;
  std::smatch m;
  for (int n = 1; std::getline(in, line); ++n) {
    // kHeading has to match the line to its end, so a leftover carriage return would hide every
    // heading.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = "HACKING.md:" + std::to_string(n) + ": ";
    if (line.starts_with("## ")) {
      // Any other "## " heading closes the section. The "### " headings do not come in here, as
      // their third character is '#'.
      inside = line == "## Every file";
      folder.reset();
      continue;
    }
    if (!inside) continue;
    if (std::regex_match(line, m, kHeading)) {
      folder = m[1].str();
      described = false;
      continue;
    }
    if (!folder) continue;
    if (std::regex_search(line, m, kFileLine)) {
      const std::string path = folder->empty() ? m[1].str() : *folder + "/" + m[1].str();
      // The first line of a path keeps its place in the map; the later one is reported with its
      // own number.
      if (!lines.emplace(path, n).second) problems.push_back(where + path + " has a second line");
      continue;
    }
    if (!described && !line.empty()) {
      // The heading's own line: the floor it names is the table's.
      described = true;
      // Just the first non-empty line under a heading that is no file line is looked at. A folder
      // without a floor of its own, such as mid/sub, is not compared.
      const auto floor = table.floors.find(*folder);
      if (std::regex_search(line, m, kFloor) && floor != table.floors.end() && std::stoi(m[1].str()) != floor->second)
        problems.push_back(where + *folder + "/ says floor " + m[1].str() + ", the table " +
                           std::to_string(floor->second));
    }
  }
  for (const std::string& file : files)
    if (!lines.count(file)) problems.push_back(file + ": a file of the tree with no line in HACKING.md");
  const std::set<std::string> present(files.begin(), files.end());
  for (const auto& [path, n] : lines)
    if (!present.count(path))
      problems.push_back("HACKING.md:" + std::to_string(n) + ": " + path +
                         " has a line, and the tree has no such file");
  return problems;
}

std::string DrawFloors(const fs::path& root, const FloorTable& table) {
  std::map<std::string, std::set<std::string>> below;
  for (const auto& [folder, floor] : table.floors) {
    (void)floor;
    // Creates the entry even for a folder that includes nothing, so that it is still printed.
    below[folder];
  }
  for (const Include& inc : FindIncludes(root, table)) {
    const std::string own = *FolderOf(table, inc.file);
    const std::optional<std::string> other = FolderOf(table, inc.header);
    if (other && *other != own) below[own].insert(*other);
    if (inc.header.starts_with("tests/")) below[own].insert("tests");
  }
  // Heights already worked out, so a folder reached by several ways is computed once.
  std::map<std::string, int> height;
  // The folders whose height is being worked out at the moment; meeting one of them again means
  // the includes run in a circle.
  std::set<std::string> on_path;
  std::string circle;
  std::function<int(const std::string&)> floor_of = [&](const std::string& f) -> int {
    if (auto it = height.find(f); it != height.end()) return it->second;
    if (on_path.count(f)) {
      circle = f;
      // Ends the recursion. The 0 is not stored as the folder's height, but it does go into the
      // sum above it, so heights in a circle depend on where the walk began.
      return 0;
    }
    on_path.insert(f);
    int h = 0;
    // One more than the highest folder included: low has 0, mid and side include low and get 1,
    // top includes both and gets 2.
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
  // The circle is known only after the loop, since the floor_of calls in it are what find it.
  out << (circle.empty() ? "no circle\n" : "a circle through " + circle + "\n");
  return out.str();
}

}  // namespace vek::floors
