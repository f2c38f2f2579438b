// The one loop behind every choice by letter: the menu's options, the answer boxes of the question
// programs and the No/Yes prompt of the clear dialog.
#include "winlib/choice.h"

#include "platform/keys.h"
#include "winlib/window.h"

namespace winlib {

namespace {

// The key's character turned to lower case (A-Z only); 0 for a key without a character.
int lower_case_char(std::uint16_t key) {
  const int ch = platform::char_of(key);
  return ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch;
}

}  // namespace

int choose(const ChoiceRow& row, int start, const ChoiceCalls& calls) {
  int box = start;
  for (;;) {
    calls.mark(box, true);
    const int got = calls.read_key();
    if (got < 0) return got;
    const std::uint16_t key = static_cast<std::uint16_t>(got);
    calls.mark(box, false);
    if (const int ch = lower_case_char(key); ch != 0) {
      if (const int n = char_index(row.letters, ch); n != 0) return n - 1;
      if (platform::is_char_key(key, platform::kKeyEnter)) return box;
      if (platform::is_char_key(key, platform::kKeySpace)) {
        ++box;
      } else if (const std::optional<int> result = calls.other_key(key)) {
        return *result;
      }
    } else if (key == row.back_key) {
      --box;
    } else if (key == row.on_key) {
      ++box;
    } else if (const std::optional<int> result = calls.other_key(key)) {
      return *result;
    }
    if (box >= row.count) box = 0;
    if (box < 0) box = row.count - 1;
  }
}

}  // namespace winlib
