// Key codes: the character code in the low byte (0 for function and cursor keys) and the PC
// keyboard's scan code in the high byte.
#pragma once

#include <cstdint>

namespace platform {

constexpr std::uint16_t scan_key(int scan) { return static_cast<std::uint16_t>(scan << 8); }
constexpr int scan_of(std::uint16_t key) { return key >> 8; }
constexpr int char_of(std::uint16_t key) { return key & 0xFF; }

inline constexpr std::uint16_t kKeyF1 = scan_key(59);
inline constexpr std::uint16_t kKeyF2 = scan_key(60);
inline constexpr std::uint16_t kKeyF3 = scan_key(61);
inline constexpr std::uint16_t kKeyF4 = scan_key(62);
inline constexpr std::uint16_t kKeyF5 = scan_key(63);
inline constexpr std::uint16_t kKeyF6 = scan_key(64);
inline constexpr std::uint16_t kKeyF7 = scan_key(65);
inline constexpr std::uint16_t kKeyF8 = scan_key(66);
inline constexpr std::uint16_t kKeyF9 = scan_key(67);
inline constexpr std::uint16_t kKeyF10 = scan_key(68);
inline constexpr std::uint16_t kKeyHome = scan_key(71);
inline constexpr std::uint16_t kKeyUp = scan_key(72);
inline constexpr std::uint16_t kKeyPgUp = scan_key(73);
inline constexpr std::uint16_t kKeyLeft = scan_key(75);
inline constexpr std::uint16_t kKeyRight = scan_key(77);
inline constexpr std::uint16_t kKeyEnd = scan_key(79);
inline constexpr std::uint16_t kKeyDown = scan_key(80);
inline constexpr std::uint16_t kKeyPgDn = scan_key(81);
inline constexpr std::uint16_t kKeyInsert = scan_key(82);
inline constexpr std::uint16_t kKeyDelete = scan_key(83);

// The code a character key delivers on a US keyboard: its character with its key's scan code.
// Characters with no key of their own (above 126) get scan code 0.
std::uint16_t key_for_char(unsigned char ch);

inline constexpr std::uint16_t kKeyBackspace = 0x0E08;
inline constexpr std::uint16_t kKeyTab = 0x0F09;
inline constexpr std::uint16_t kKeyEnter = 0x1C0D;
inline constexpr std::uint16_t kKeyEsc = 0x011B;
inline constexpr std::uint16_t kKeySpace = 0x3920;

// Esc, Enter and Space are told by their character alone: a key that delivers one (Ctrl-[ for Esc,
// say) counts as that key.
constexpr bool is_char_key(std::uint16_t key, std::uint16_t named) {
  return char_of(key) == char_of(named);
}

}  // namespace platform
