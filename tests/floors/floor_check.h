// The floors of the tree, checked against its includes: the floor table
// HACKING.md holds, and every include of the folders it names; and
// HACKING.md's one line per file, checked against the tree's files.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vek::floors {

struct FloorTable {
  std::map<std::string, int> floors;  // folder (as includes name it) to floor
  // Includes allowed against the floors until they go: file, header.
  std::set<std::pair<std::string, std::string>> exceptions;
};

// The table from the text of HACKING.md: the lines of its fenced block
// marked "floors", each "folder: floor" or "except file -> header".
// Problems go to `errors`, each naming its line.
FloorTable ParseFloorTable(std::string_view markdown, std::vector<std::string>* errors);

// The folder of the table a path belongs to: the longest folder that holds
// it; nullopt when none does.
std::optional<std::string> FolderOf(const FloorTable& table, std::string_view path);

struct Include {
  std::string file;    // relative to the root, '/' separated
  int line = 0;
  std::string header;  // as written between the quotes
};

// Every quoted include of the source files under the table's folders.
std::vector<Include> FindIncludes(const std::filesystem::path& root, const FloorTable& table);

// What breaks the floors: an include from a higher floor or from a folder
// beside one's own, of tests/ from product code, of a folder without a
// floor; a system header (any <...> that is not of the C++ standard
// library) outside platform/ and its wings; a listed exception that no
// longer occurs; a top folder with a CMakeLists.txt and no floor. Empty
// when the tree keeps its floors.
std::vector<std::string> CheckFloors(const std::filesystem::path& root, const FloorTable& table);

// Whether `header`, as written between < and >, is one of the C++ standard
// library's.
bool IsStandardHeader(std::string_view header);

// The files of the tree, relative to the root, '/' separated, sorted: what
// git tracks when the root is a checkout (and is still there), else the
// tree walked, without the build trees, hidden folders (.ci/ aside) and
// what the root's .gitignore names.
std::vector<std::string> TreeFiles(const std::filesystem::path& root);

// What breaks HACKING.md's one line per file (its "Every file" section: a
// heading "### `folder/`" or "### the root", then "- `name`: ..." lines):
// a file of `files` with no line, a line of a file that is not there, a
// second line of one file, a heading whose "(floor N" is not the table's.
std::vector<std::string> CheckFileLines(std::string_view markdown, const FloorTable& table,
                                        const std::vector<std::string>& files);

// The floors as the includes draw them: each folder's folders and its
// floor as the longest chain of includes below it; a circle is named.
std::string DrawFloors(const std::filesystem::path& root, const FloorTable& table);

}  // namespace vek::floors
