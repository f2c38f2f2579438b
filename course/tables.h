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

}  // namespace course
