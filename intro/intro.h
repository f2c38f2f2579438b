// The introduction, intro: the pages of intro.hlp, one section a page, paged with Space, Pg Dn and
// Pg Up until Esc goes back to the menu.
#pragma once

#include <array>

#include "course/format/tables.h"
#include "course/help_viewer.h"
#include "course/results.h"

namespace intro {

using course::RESULT_EXIT;
inline constexpr const char* kHelpFile = course::kIntroHelpFile;
inline constexpr const char* kTitle = " ORQ ENGLISH - [Introduction] ";
inline constexpr int kMaxPages = 9;  // sections 0..8

// The sections that hold at least one line, in order.
struct Pages {
  std::array<int, kMaxPages> section{};
  int count = 0;
};
Pages find_pages(const course::MenuHelpText& text);

// The whole program; never returns.
[[noreturn]] void intro_main();

}  // namespace intro
