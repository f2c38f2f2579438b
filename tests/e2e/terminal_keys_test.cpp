// Keys through the real terminal console, under several terminal types: the encodings
// that terminals send for the function and cursor keys (including those the terminal type does not
// describe) and their modified forms, Alt-letters, unknown sequences and paste markers, both
// Backspaces, Enter, a lone Esc without delay, and characters beyond ASCII.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/vterm_harness.h"

namespace {

struct KeyCase {
  std::string bytes;
  std::string code;
};

class KeysUnder : public testing::TestWithParam<const char*> {};

TEST_P(KeysUnder, EachEncodingGivesItsPcKeyCode) {
  e2e::Launch launch;
  launch.program = e2e::program("e2e_key_echo");
  launch.term = GetParam();
  e2e::Terminal t(launch);
  const std::vector<KeyCase> cases = {
      {"\x1bOP", "3B00"},
      {"\x1b[11~", "3B00"},
      {"\x1b[[A", "3B00"},  // F1 three ways
      {"\x1bOS", "3E00"},
      {"\x1b[[E", "3F00"},
      {"\x1b[18~", "4100"},  // F4, F5, F7
      {"\x1b[19~", "4200"},
      {"\x1b[21~", "4400"},  // F8, F10
      {"\x1b[H", "4700"},
      {"\x1bOH", "4700"},
      {"\x1b[1~", "4700"},  // Home
      {"\x1b[F", "4F00"},
      {"\x1bOF", "4F00"},
      {"\x1b[4~", "4F00"},  // End
      {"\x1b[A", "4800"},
      {"\x1bOB", "5000"},
      {"\x1b[D", "4B00"},
      {"\x1b[C", "4D00"},
      {"\x1b[5~", "4900"},
      {"\x1b[6~", "5100"},
      {"\x1b[2~", "5200"},
      {"\x1b[3~", "5300"},
      {"\x7f", "0E08"},
      {"\x08", "0E08"},
      {"\r", "1C0D"},
      {"\t", "0F09"},
      {"a", "1E61"},
      {"Z", "2C5A"},
      {"7", "0837"},
      {" ", "3920"},
      {"\xc3\xa9", "0082"},  // é, code page 437's 0x82
      // Modified keys get the PC's own forms, never another key's code.
      {"\x1b[1;5D", "7300"},
      {"\x1b[1;5F", "7500"},
      {"\x1b[3;5~", "9300"},  // Ctrl-Left, -End, -Del
      {"\x1b[1;3D", "9B00"},
      {"\x1b[1;3F", "9F00"},
      {"\x1b[6;4~", "A100"},  // Alt-Left, -End, -Sh-PgDn
      {"\x1bOd", "7300"},     // Ctrl-Left as screen and rxvt send it
      {"\x1b[1;2A", "4800"},  // Shift-Up is Up
      {"\x1b"
       "b",
       "3000"},
      {"\x1b"
       "x",
       "2D00"},  // Alt-b, Alt-x
      // Unknown sequences and paste markers are swallowed whole: the next key is the one shown.
      {"\x1b[25~a", "1E61"},
      {"\x1b[9;9zb", "3062"},
      {"\x1b[?5xc", "2E63"},
      {"\x1b[200~d", "2064"},
      {"e\x1b[201~", "1265"},
  };
  int count = 0;
  for (const KeyCase& c : cases) {
    t.send(c.bytes);
    const std::string want = "key " + c.code + " #" + std::to_string(++count);
    EXPECT_TRUE(t.wait_for_text_at(0, 0, want, std::chrono::milliseconds(2000)))
        << "bytes ESC-less: " << (c.bytes[0] == '\x1b' ? c.bytes.substr(1) : c.bytes) << " want "
        << want << " got " << t.row_text(0);
  }

  // A lone Esc is told apart (how soon is measured by the benchmarks).
  t.send(e2e::keys::kEsc);
  EXPECT_TRUE(t.wait_for_text_at(0, 0, "key 011B #" + std::to_string(++count)));
  // An Esc, then a letter once the escape delay has passed: two keys, not Alt with the letter.
  t.send(e2e::keys::kEsc);
  EXPECT_TRUE(t.wait_for_text_at(0, 0, "key 011B #" + std::to_string(++count)));
  t.send("b");
  EXPECT_TRUE(t.wait_for_text_at(0, 0, "key 3062 #" + std::to_string(++count)));

  t.send("Q");
  EXPECT_EQ(t.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeysUnder,
                         testing::Values("xterm-256color", "xterm", "tmux-256color", "screen",
                                         "vt100", "linux"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
