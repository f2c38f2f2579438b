// Clear Score File, oe_set: after the student confirms, takes a name and writes a fresh score file
// with that name, no answers and a full 45-minute clock.
#pragma once

#include <array>

#include "course/results.h"

namespace clear {

using course::RESULT_EXIT;
inline constexpr const char* kTitle = " ORQ ENGLISH - [Clear Score File] ";

// The No/Yes prompt on row 21 of window 0: 0 for No, 1 for Yes.
int ask_clear();

// The name typed into window 1, without its line feed; empty when Enter came first. Esc ends the
// program with RESULT_EXIT, leaving the score file alone.
struct Name {
  std::array<char, 24> text{};  // NUL-terminated
  int length = 0;
};
Name take_name();

// The whole program; never returns.
[[noreturn]] void oe_set_main();

}  // namespace clear
