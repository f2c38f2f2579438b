// Key decoding of the terminal console: curses key codes, characters (both Backspaces, Enter,
// letters with their scan codes, code-page-437 letters) and raw escape sequences of the terminal
// families, to PC key codes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/key_decode.h"
#include "platform/keys.h"

namespace {

using namespace platform;

TEST(TerminalKeys, CursesCodes) {
  const std::vector<std::pair<int, std::uint16_t>> cases = {
      {curses_key::kF0 + 1, 15104},  // F1
      {curses_key::kF0 + 2, kKeyF2},
      {curses_key::kF0 + 3, kKeyF3},
      {curses_key::kF0 + 4, kKeyF4},
      {curses_key::kF0 + 5, kKeyF5},
      {curses_key::kF0 + 7, kKeyF7},
      {curses_key::kF0 + 8, kKeyF8},
      {curses_key::kF0 + 9, kKeyF9},
      {curses_key::kF0 + 10, kKeyF10},
      {curses_key::kF0 + 11, 0x8500},
      {curses_key::kF0 + 12, 0x8600},
      {curses_key::kUp, kKeyUp},
      {curses_key::kDown, kKeyDown},
      {curses_key::kLeft, kKeyLeft},
      {curses_key::kRight, kKeyRight},
      {curses_key::kHome, kKeyHome},
      {curses_key::kEnd, kKeyEnd},
      {curses_key::kPreviousPage, kKeyPgUp},
      {curses_key::kNextPage, kKeyPgDn},
      {curses_key::kInsert, kKeyInsert},
      {curses_key::kDelete, kKeyDelete},
      {curses_key::kBackspace, 0x0E08},
      {curses_key::kEnter, 0x1C0D},
      {curses_key::kKeypadUpperLeft, kKeyHome},
      {curses_key::kKeypadLowerRight, kKeyPgDn},
      {curses_key::kF0 + 13, 0},  // no PC code: dropped
      {0631, 0},                  // a mouse event
  };
  for (const auto& [code, key] : cases)
    EXPECT_EQ(key_for_curses_code(code), key) << "curses code 0" << std::oct << code;
}

TEST(TerminalKeys, Characters) {
  const std::vector<std::pair<char32_t, std::uint16_t>> cases = {
      {8, 0x0E08},   {127, 0x0E08},  // Backspace, as terminals send it either way
      {13, 0x1C0D},  {10, 0x1C0D},        {27, 0x011B},        {9, 0x0F09},    {' ', 0x3920},
      {'a', 0x1E61}, {'A', 0x1E41},       {'x', 0x2D78},       {'1', 0x0231},  {'0', 0x0B30},
      {'{', 0x1A7B}, {3, 0x2E03},  // Ctrl-C is a key like any other
      {0, 0},        {U'\u00E9', 0x0082}, {U'\u00F1', 0x00A4}, {U'\u20AC', 0},
  };
  for (const auto& [ch, key] : cases)
    EXPECT_EQ(key_for_terminal_char(ch), key) << "character " << static_cast<std::uint32_t>(ch);
}

TEST(TerminalKeys, EscapeSequencesOfTheTerminalFamilies) {
  const std::vector<std::pair<std::string, std::uint16_t>> cases = {
      {"\x1bOP", kKeyF1},
      {"\x1b[11~", kKeyF1},
      {"\x1b[[A", kKeyF1},  // xterm, VT220, Linux
      {"\x1bOS", kKeyF4},
      {"\x1b[14~", kKeyF4},
      {"\x1b[[D", kKeyF4},
      {"\x1b[[E", kKeyF5},
      {"\x1b[15~", kKeyF5},
      {"\x1b[17~", kKeyF6},
      {"\x1b[18~", kKeyF7},
      {"\x1b[19~", kKeyF8},
      {"\x1b[21~", kKeyF10},
      {"\x1b[1~", kKeyHome},
      {"\x1b[H", kKeyHome},
      {"\x1bOH", kKeyHome},
      {"\x1b[7~", kKeyHome},
      {"\x1b[4~", kKeyEnd},
      {"\x1b[F", kKeyEnd},
      {"\x1bOF", kKeyEnd},
      {"\x1b[8~", kKeyEnd},
      {"\x1b[A", kKeyUp},
      {"\x1bOA", kKeyUp},
      {"\x1b[D", kKeyLeft},
      {"\x1bOC", kKeyRight},
      {"\x1b[5~", kKeyPgUp},
      {"\x1b[6~", kKeyPgDn},
      {"\x1b[2~", kKeyInsert},
      {"\x1b[3~", kKeyDelete},
      {"\x1b[16~", 0},
      {"\x1b", 0},
      {"\x1b[", 0},
  };
  for (const auto& [sequence, key] : cases)
    EXPECT_EQ(key_for_sequence(sequence), key) << "sequence ESC " << sequence.substr(1);
}

TEST(TerminalKeys, RawSequencesAreWholeAndUnique) {
  std::set<std::string_view> seen;
  for (const RawKey& k : raw_keys()) {
    EXPECT_GE(k.sequence.size(), 3u);
    EXPECT_EQ(k.sequence[0], '\x1b');
    EXPECT_NE(k.key, 0);
    EXPECT_TRUE(seen.insert(k.sequence).second) << "twice: ESC " << k.sequence.substr(1);
  }
}

}  // namespace
