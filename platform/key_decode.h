// Terminal keys to PC key codes: the characters and function-key codes that curses reports, and
// the escape sequences that terminals send for the function and cursor keys.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// The key codes of <curses.h> for the keys we decode, so that the table needs no curses header
// (the terminal console checks them against it).
namespace curses_key {
inline constexpr int kDown = 0402;
inline constexpr int kUp = 0403;
inline constexpr int kLeft = 0404;
inline constexpr int kRight = 0405;
inline constexpr int kHome = 0406;
inline constexpr int kBackspace = 0407;
inline constexpr int kF0 = 0410;  // F(n) is kF0 + n
inline constexpr int kDelete = 0512;
inline constexpr int kInsert = 0513;
inline constexpr int kNextPage = 0522;
inline constexpr int kPreviousPage = 0523;
inline constexpr int kEnter = 0527;
inline constexpr int kKeypadUpperLeft = 0534;
inline constexpr int kKeypadUpperRight = 0535;
inline constexpr int kKeypadCentre = 0536;
inline constexpr int kKeypadLowerLeft = 0537;
inline constexpr int kKeypadLowerRight = 0540;
inline constexpr int kBackTab = 0541;
inline constexpr int kEnd = 0550;
}  // namespace curses_key

// The PC key code of a function or cursor key that curses reports; 0 for keys the PC programs
// have no code for (they are dropped).
std::uint16_t key_for_curses_code(int code);

// The PC key code of a character that the terminal sends: Backspace arrives as 8 or 127, Enter as
// 13 (or 10), characters beyond ASCII by their code-page-437 byte with scan code 0; 0 when the
// character has no PC key.
std::uint16_t key_for_terminal_char(char32_t ch);

// Escape sequences of the function and cursor keys across terminal families, for terminals whose
// description lacks them (a wrong TERM, the Linux console).
struct RawKey {
  std::string_view sequence;
  std::uint16_t key;
};
std::span<const RawKey> raw_keys();
// The PC key of a whole escape sequence, 0 when it is none of raw_keys().
std::uint16_t key_for_sequence(std::string_view sequence);

}  // namespace platform
