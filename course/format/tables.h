// The fixed line tables that course files are loaded into: line n of a file in slot n (slot 0 is
// not used), each line kept with its line end and NUL-terminated.
#pragma once

#include <array>

namespace course {

template <int Lines, int Width>
struct LineTable {
  static constexpr int kLines = Lines;
  static constexpr int kWidth = Width;
  std::array<std::array<char, Width>, Lines> line{};
};

using QuestionBank = LineTable<399, 75>;  // 29925 bytes
using PassageText = LineTable<80, 72>;    // 5760 bytes
using HelpText = LineTable<50, 75>;       // 3750 bytes: the question modes and Score & Analysis
using MenuHelpText = LineTable<75, 75>;   // 5625 bytes: the menu

// Line i of a table, or "" for a line number outside it (slot 0 included). Counts inside course
// files are untrusted, so every line that a count selects is fetched through here.
template <int Lines, int Width>
const char* line_at(const LineTable<Lines, Width>& table, int i) {
  return i >= 1 && i < Lines ? table.line[i].data() : "";
}

}  // namespace course
