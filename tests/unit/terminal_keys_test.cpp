// Key decoding of the terminal console: characters (both Backspaces, Enter, letters with their scan
// codes, code-page-437 letters), the escape sequences of the terminal families with their modified
// forms, and a stream of bytes split into keys by the escape delay (0 stands for a key with no PC
// code, which the console drops).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decode.h"
#include "platform/keys.h"
#include "platform/keys_ahead.h"

namespace {

using namespace platform;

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

// One row per encoding of the decoder's table, in its order.
TEST(TerminalKeys, EveryEncodingOfTheTable) {
  const std::vector<std::pair<std::string, std::uint16_t>> cases = {
      {"\x1b[A", kKeyUp},
      {"\x1b[B", kKeyDown},
      {"\x1b[C", kKeyRight},
      {"\x1b[D", kKeyLeft},
      {"\x1b[H", kKeyHome},
      {"\x1b[F", kKeyEnd},
      {"\x1b[P", kKeyF1},
      {"\x1b[Q", kKeyF2},
      {"\x1b[R", kKeyF3},
      {"\x1b[S", kKeyF4},
      {"\x1b[Z", 0x0F00},  // Shift-Tab
      {"\x1bOA", kKeyUp},
      {"\x1bOB", kKeyDown},
      {"\x1bOC", kKeyRight},
      {"\x1bOD", kKeyLeft},
      {"\x1bOH", kKeyHome},
      {"\x1bOF", kKeyEnd},
      {"\x1bOE", 0x4C00},
      {"\x1bOP", kKeyF1},
      {"\x1bOQ", kKeyF2},
      {"\x1bOR", kKeyF3},
      {"\x1bOS", kKeyF4},
      {"\x1b[1~", kKeyHome},
      {"\x1b[7~", kKeyHome},
      {"\x1b[2~", kKeyInsert},
      {"\x1b[3~", kKeyDelete},
      {"\x1b[4~", kKeyEnd},
      {"\x1b[8~", kKeyEnd},
      {"\x1b[5~", kKeyPgUp},
      {"\x1b[6~", kKeyPgDn},
      {"\x1b[11~", kKeyF1},
      {"\x1b[12~", kKeyF2},
      {"\x1b[13~", kKeyF3},
      {"\x1b[14~", kKeyF4},
      {"\x1b[15~", kKeyF5},
      {"\x1b[17~", kKeyF6},
      {"\x1b[18~", kKeyF7},
      {"\x1b[19~", kKeyF8},
      {"\x1b[20~", kKeyF9},
      {"\x1b[21~", kKeyF10},
      {"\x1b[23~", 0x8500},  // F11
      {"\x1b[24~", 0x8600},  // F12
      {"\x1b[[A", kKeyF1},
      {"\x1b[[B", kKeyF2},
      {"\x1b[[C", kKeyF3},
      {"\x1b[[D", kKeyF4},
      {"\x1b[[E", kKeyF5},
      {"\x1b[a", kKeyUp},  // rxvt's Shift forms: the PC's grey cursor keys ignore Shift
      {"\x1b[b", kKeyDown},
      {"\x1b[c", kKeyRight},
      {"\x1b[d", kKeyLeft},
      {"\x1bOa", 0x8D00},  // rxvt's Ctrl forms
      {"\x1bOb", 0x9100},
      {"\x1bOc", 0x7400},
      {"\x1bOd", 0x7300},
      {"\x1bOM", kKeyEnter},
      {"\x1bOp", 0x0B30},
      {"\x1bOq", 0x0231},
      {"\x1bOr", 0x0332},
      {"\x1bOs", 0x0433},
      {"\x1bOt", 0x0534},
      {"\x1bOu", 0x0635},
      {"\x1bOv", 0x0736},
      {"\x1bOw", 0x0837},
      {"\x1bOx", 0x0938},
      {"\x1bOy", 0x0A39},
      {"\x1bOl", 0x332C},
      {"\x1bOm", 0x0C2D},
      {"\x1bOn", 0x342E},
      {"\x1bOj", 0x092A},
      {"\x1bOk", 0x0D2B},
      {"\x1bOo", 0x352F},
      {"\x1bOX", 0x0D3D},
  };
  for (const auto& [sequence, key] : cases)
    EXPECT_EQ(key_for_sequence(sequence), key) << "sequence ESC " << sequence.substr(1);
}

// Sequences that are no key, or not a whole one.
TEST(TerminalKeys, SequencesThatAreNoKey) {
  for (const std::string sequence : {"\x1b[16~", "\x1b[22~", "\x1b[0~", "\x1b", "\x1b[", "\x1b[[F",
                                     "\x1b[2D", "\x1bO2p", "\x1b[1;2a", "\x1b[A "})
    EXPECT_EQ(key_for_sequence(sequence), 0) << "sequence ESC " << sequence.substr(1);
}

// The modified keys, as xterm, tmux and the Linux console send them: the PC's own forms where it
// had them, and never the code of another key that a program acts on.
TEST(TerminalKeys, ModifiedKeysGetThePcFormsOrNothing) {
  const std::vector<std::pair<std::string, std::uint16_t>> cases = {
      {"\x1b[1;5D", 0x7300},  // Ctrl-Left
      {"\x1b[1;5C", 0x7400},  // Ctrl-Right
      {"\x1b[1;5H", 0x7700},  // Ctrl-Home
      {"\x1b[1;5F", 0x7500},  // Ctrl-End
      {"\x1b[5;5~", 0x8400},  // Ctrl-PgUp
      {"\x1b[6;5~", 0x7600},  // Ctrl-PgDn
      {"\x1b[3;5~", 0x9300},  // Ctrl-Delete
      {"\x1b[2;5~", 0x9200},  // Ctrl-Insert
      {"\x1b[1;5B", 0x9100},  // Ctrl-Down
      {"\x1b[1;3D", 0x9B00},  // Alt-Left
      {"\x1b[1;3F", 0x9F00},  // Alt-End
      {"\x1b[6;4~", 0xA100},  // Alt-Shift-PgDn
      {"\x1b[3;3~", 0xA300},  // Alt-Delete
      {"\x1b[1;2A", kKeyUp},  // Shift-Up: the PC's grey cursor keys ignore Shift
      {"\x1b[1;2F", kKeyEnd},
      {"\x1b[1;7D", 0},         // Ctrl-Alt-Left: no PC code
      {"\x1b[1;9A", 0x9800},    // Meta-Up: Meta counts as Alt
      {"\x1b[1;2P", 0x5400},    // Shift-F1
      {"\x1b[1;5R", 0x6000},    // Ctrl-F3
      {"\x1b[18;3~", 0x6E00},   // Alt-F7
      {"\x1b[23;5~", 0x8900},   // Ctrl-F11
      {"\x1b[24;2~", 0x8800},   // Shift-F12
      {"\x1bO5P", 0x5E00},      // an old xterm's Ctrl-F1
      {"\x1b[1;5P", 0x5E00},    // Ctrl-F1
      {"\x1b[8^", 0x7500},      // rxvt's Ctrl-End
      {"\x1b[3$", kKeyDelete},  // rxvt's Shift-Delete
      {"\x1b[2@", 0x9200},      // rxvt's Ctrl-Shift-Insert
      {"\x1b\x1b[A", 0x9800},   // Alt-Up as Esc before the key
      {"\x1b"
       "b",
       0x3000},  // Alt-b
      {"\x1b"
       "B",
       0x3000},  // Alt-Shift-b
      {"\x1b"
       "1",
       0x7800},            // Alt-1
      {"\x1b\r", 0x1C00},  // Alt-Enter: no Enter
      {"\x1b[25~", 0},     // F13 of the VT220
      {"\x1b[200~", 0},    // bracketed paste start
      {"\x1b[201~", 0},
      {"\x1b[?1;2c", 0},    // a device report
      {"\x1b[<0;3;4M", 0},  // a mouse report
  };
  for (const auto& [sequence, key] : cases)
    EXPECT_EQ(key_for_sequence(sequence), key) << "sequence ESC " << sequence.substr(1);
}

struct StreamCase {
  const char* what;
  std::vector<std::pair<int, std::string>> arrivals;  // bytes at a millisecond
  int settle_at;                                      // when the console settles what is held
  std::vector<std::uint16_t> keys;
};

// The decoder over a stream of bytes as they arrive, with the escape delay at 25 ms.
TEST(TerminalKeys, StreamsSplitIntoKeysByTheEscapeDelay) {
  const std::vector<StreamCase> cases = {
      {"a lone Esc", {{0, "\x1b"}}, 25, {kKeyEsc}},
      {"a lone Esc not yet", {{0, "\x1b"}}, 24, {}},
      {"Esc, then a letter after the delay", {{0, "\x1b"}, {30, "b"}}, 60, {kKeyEsc, 0x3062}},
      {"Alt-b in one read",
       {{0,
         "\x1b"
         "b"}},
       100,
       {0x3000}},
      {"a sequence split across reads", {{0, "\x1b["}, {3, "1;5"}, {6, "D"}}, 100, {0x7300}},
      {"a sequence that stops coming", {{0, "\x1b[1;"}}, 25, {}},
      {"a pasted text in bracketed-paste markers",
       {{0, "\x1b[200~ab\r\x1b[201~"}},
       100,
       {0, 0x1E61, 0x3062, kKeyEnter, 0}},
      {"an unknown sequence, then a key", {{0, "\x1b[9;9zq"}}, 100, {0, 0x1071}},
      {"keys back to back", {{0, "\x1b[A\x1bOPx"}}, 100, {kKeyUp, kKeyF1, 0x2D78}},
      {"a character split across reads", {{0, "\xc3"}, {2, "\xa9"}}, 100, {0x0082}},
      {"Esc Esc typed fast", {{0, "\x1b\x1b"}}, 25, {kKeyEsc, kKeyEsc}},
      {"Esc Esc not yet", {{0, "\x1b\x1b"}}, 24, {}},
      {"Esc, then Alt-q",
       {{0,
         "\x1b\x1b"
         "q"}},
       100,
       {kKeyEsc, 0x1000}},
      {"Esc Esc Esc, then a key", {{0, "\x1b\x1b\x1bx"}}, 100, {kKeyEsc, kKeyEsc, 0x2D00}},
      {"Alt-Up as Esc before the key", {{0, "\x1b\x1bOA"}}, 100, {0x9800}},
      {"keys 5 ms apart are each read once", {{0, "a"}, {5, "b"}}, 100, {0x1E61, 0x3062}},
      {"Ctrl-L is no Enter", {{0, "\x0c"}}, 100, {0x260C}},
      {"an intermediate byte is part of its sequence", {{0, "\x1b[1 zq"}}, 100, {0, 0x1071}},
  };
  for (const StreamCase& c : cases) {
    KeyDecoder decoder;
    std::vector<std::uint16_t> keys;
    for (const auto& [at, bytes] : c.arrivals) {
      decoder.settle(at, keys);
      decoder.feed(bytes, at, keys);
    }
    decoder.settle(c.settle_at, keys);
    EXPECT_EQ(keys, c.keys) << c.what;
  }
  // The console waits no longer than the delay for the rest of a sequence.
  KeyDecoder decoder;
  std::vector<std::uint16_t> keys;
  EXPECT_EQ(decoder.ms_until_due(0), -1);
  decoder.feed("\x1b", 100, keys);
  EXPECT_EQ(decoder.ms_until_due(110), 15);
  EXPECT_EQ(decoder.ms_until_due(200), 0);
}

// The keys a parent hands its child: written and read back as they were, and a text that is not
// all codes read up to where it stops being one.
TEST(TerminalKeys, KeysTypedAheadOfAChild) {
  EXPECT_EQ(terminal::keys_ahead_text({kKeySpace, kKeyEnter, 0x3000}), "3920,1C0D,3000");
  EXPECT_EQ(terminal::keys_ahead_text({}), "");
  const std::vector<std::pair<std::string, std::vector<std::uint16_t>>> cases = {
      {"3920,1C0D,3000", {kKeySpace, kKeyEnter, 0x3000}},
      {"", {}},
      {"0,1c0d", {kKeyEnter}},      // no key 0
      {"10000,3920", {kKeySpace}},  // past 16 bits
      {"3920;1C0D", {kKeySpace}},   // the end of the codes
      {"3920,x,1C0D", {kKeySpace}},
      {"3920,", {kKeySpace}},
  };
  for (const auto& [text, keys] : cases) EXPECT_EQ(terminal::parse_keys_ahead(text), keys) << text;
  std::string many;
  for (int i = 0; i < 70; ++i) many += "3920,";
  EXPECT_EQ(terminal::parse_keys_ahead(many).size(), terminal::kMostKeysAhead);
}

}  // namespace
