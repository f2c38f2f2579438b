// The small results that carry navigation and exit decisions up through the callers: the question
// screens' next, previous and exit, and the code of every program's ordinary end.
#pragma once

namespace course {

inline constexpr int RESULT_EXIT = -99;  // Esc; also every program's ordinary exit code
inline constexpr int RESULT_NEXT = -98;
inline constexpr int RESULT_PREVIOUS = -97;  // F3

}  // namespace course
