// floor_check ROOT [--draw]: the tree's includes against HACKING.md's
// floor table, and its files against HACKING.md's lines; each problem on a
// line of its own, exit 1 when there is any.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/floors/floor_check.h"

// Loads ROOT/HACKING.md as one text, because the floor table and the file lines are both read from
// it, and prints what breaks them to standard error. The table is parsed first and everything
// after works from it; a drawing goes to standard output and does not replace the checks. A
// missing argument or an unreadable HACKING.md ends with 2, apart from the 1 for problems found.
int main(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) == "--help") {
    std::cout << "usage: floor_check ROOT [--draw]\n"
                 "Checks every quoted include of ROOT's product folders against the floor\n"
                 "table of ROOT/HACKING.md, that only platform/ includes system headers, and\n"
                 "that every file of the tree (git ls-files, or the tree walked) has its line\n"
                 "there and no line names a file that is gone; --draw prints the floors the\n"
                 "includes draw.\n";
    return argc < 2 ? 2 : 0;
  }
  const std::filesystem::path root = argv[1];
  std::ifstream in(root / "HACKING.md");
  if (!in) {
    std::cerr << "floor_check: cannot read " << (root / "HACKING.md").string() << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> problems;
  const vek::floors::FloorTable table = vek::floors::ParseFloorTable(text.str(), &problems);
  if (argc > 2 && std::string_view(argv[2]) == "--draw") std::cout << vek::floors::DrawFloors(root, table);
  // A table with errors stops here: folders missing from it would bring up false problems for
  // sound includes.
  if (problems.empty()) {
    problems = vek::floors::CheckFloors(root, table);
    for (std::string& p : vek::floors::CheckFileLines(text.str(), table, vek::floors::TreeFiles(root)))
      problems.push_back(std::move(p));
  }
  for (const std::string& p : problems) std::cerr << p << "\n";
  return problems.empty() ? 0 : 1;
}
