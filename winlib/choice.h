// Choosing by letter: an "X" between the brackets of a row of "[ ]" boxes, moved one box on by
// Space and by one arrow key and one box back by the other, wrapping round at either end; Enter
// takes the box under the mark and a letter of the row takes its box at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace winlib {

struct ChoiceRow {
  const char* letters;     // lower case; the letter at position i takes box i
  int count;               // boxes 0 .. count - 1
  std::uint16_t back_key;  // moves the mark one box back (Left, or Up in a column of boxes)
  std::uint16_t on_key;    // moves it one box on (Right or Down); Space does as well
};

struct ChoiceCalls {
  // Shows (true) or erases (false) the mark in a box. A box the caller blocks may draw nothing.
  std::function<void(int box, bool shown)> mark;
  // The next key; a negative value instead ends the choice with that result, the mark left shown.
  std::function<int()> read_key;
  // Serves a key the row does not use (Esc, function keys, other characters); a value ends the
  // choice with it as the result.
  std::function<std::optional<int>(std::uint16_t key)> other_key;
};

// Runs the choice from box start. The mark is erased before each key is served and drawn again
// after it, so no mark is left behind when a key ends the choice. Returns the box taken, or the
// result that read_key or other_key gave.
int choose(const ChoiceRow& row, int start, const ChoiceCalls& calls);

}  // namespace winlib
