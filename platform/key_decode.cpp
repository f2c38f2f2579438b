// Key decoding tables of the terminal console.
#include "platform/key_decode.h"

#include <array>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace platform {
namespace {

struct CursesKey {
  int code;
  std::uint16_t key;
};

constexpr std::array<CursesKey, 30> kCursesKeys = {{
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
    {curses_key::kBackspace, kKeyBackspace},
    {curses_key::kEnter, kKeyEnter},       // the keypad's Enter
    {curses_key::kBackTab, scan_key(15)},  // Shift-Tab
    // The keypad's corners and centre as terminals in application mode report them.
    {curses_key::kKeypadUpperLeft, kKeyHome},
    {curses_key::kKeypadUpperRight, kKeyPgUp},
    {curses_key::kKeypadCentre, scan_key(76)},
    {curses_key::kKeypadLowerLeft, kKeyEnd},
    {curses_key::kKeypadLowerRight, kKeyPgDn},
    {curses_key::kF0 + 1, kKeyF1},
    {curses_key::kF0 + 2, kKeyF2},
    {curses_key::kF0 + 3, kKeyF3},
    {curses_key::kF0 + 4, kKeyF4},
    {curses_key::kF0 + 5, kKeyF5},
    {curses_key::kF0 + 6, kKeyF6},
    {curses_key::kF0 + 7, kKeyF7},
    {curses_key::kF0 + 8, kKeyF8},
    {curses_key::kF0 + 9, kKeyF9},
    {curses_key::kF0 + 10, kKeyF10},
    // F11 and F12 came later to the PC and have codes of their own.
    {curses_key::kF0 + 11, scan_key(0x85)},
    {curses_key::kF0 + 12, scan_key(0x86)},
}};

constexpr std::array<RawKey, 43> kRawKeys = {{
    // Cursor keys, normal (CSI) and application (SS3) mode.
    {"\x1b[A", kKeyUp},
    {"\x1b[B", kKeyDown},
    {"\x1b[C", kKeyRight},
    {"\x1b[D", kKeyLeft},
    {"\x1bOA", kKeyUp},
    {"\x1bOB", kKeyDown},
    {"\x1bOC", kKeyRight},
    {"\x1bOD", kKeyLeft},
    // Home and End: VT220 style, xterm's two modes, rxvt.
    {"\x1b[1~", kKeyHome},
    {"\x1b[4~", kKeyEnd},
    {"\x1b[H", kKeyHome},
    {"\x1b[F", kKeyEnd},
    {"\x1bOH", kKeyHome},
    {"\x1bOF", kKeyEnd},
    {"\x1b[7~", kKeyHome},
    {"\x1b[8~", kKeyEnd},
    {"\x1b[2~", kKeyInsert},
    {"\x1b[3~", kKeyDelete},
    {"\x1b[5~", kKeyPgUp},
    {"\x1b[6~", kKeyPgDn},
    {"\x1b[Z", scan_key(15)},  // Shift-Tab
    // F1 to F4: SS3 (xterm), VT220 numbers (rxvt, old xterm), the Linux console's own.
    {"\x1bOP", kKeyF1},
    {"\x1bOQ", kKeyF2},
    {"\x1bOR", kKeyF3},
    {"\x1bOS", kKeyF4},
    {"\x1b[11~", kKeyF1},
    {"\x1b[12~", kKeyF2},
    {"\x1b[13~", kKeyF3},
    {"\x1b[14~", kKeyF4},
    {"\x1b[15~", kKeyF5},
    {"\x1b[[A", kKeyF1},
    {"\x1b[[B", kKeyF2},
    {"\x1b[[C", kKeyF3},
    {"\x1b[[D", kKeyF4},
    {"\x1b[[E", kKeyF5},
    // F6 to F12 skip 16 and 22, as the VT220 did.
    {"\x1b[17~", kKeyF6},
    {"\x1b[18~", kKeyF7},
    {"\x1b[19~", kKeyF8},
    {"\x1b[20~", kKeyF9},
    {"\x1b[21~", kKeyF10},
    {"\x1b[23~", scan_key(0x85)},
    {"\x1b[24~", scan_key(0x86)},
    {"\x1bOM", kKeyEnter},  // the keypad's Enter in application mode
}};

}  // namespace

std::uint16_t key_for_curses_code(int code) {
  for (const CursesKey& k : kCursesKeys)
    if (k.code == code) return k.key;
  return 0;
}

std::uint16_t key_for_terminal_char(char32_t ch) {
  switch (ch) {
    case 8:
    case 127: return kKeyBackspace;
    case 10:  // a terminal left translating Enter to a line feed
    case 13: return kKeyEnter;
    case 0:  // Ctrl-Space: the PC gives it no character code
      return 0;
    default: break;
  }
  if (ch < 0x7F) return key_for_char(static_cast<unsigned char>(ch));
  const int byte = unicode_to_cp437(ch);
  return byte < 0 ? 0 : static_cast<std::uint16_t>(byte);
}

std::span<const RawKey> raw_keys() { return kRawKeys; }

std::uint16_t key_for_sequence(std::string_view sequence) {
  for (const RawKey& k : kRawKeys)
    if (k.sequence == sequence) return k.key;
  return 0;
}

}  // namespace platform
