// Scan codes of the character keys, so that a key decoded from a terminal or scripted in a test
// carries the same code the PC keyboard gives.
#include "platform/keys.h"

#include <array>

namespace platform {
namespace {

// Scan code by character 0..127 (shifted characters share their key's code).
constexpr std::array<std::uint8_t, 128> kScanOfChar = [] {
  std::array<std::uint8_t, 128> t{};
  auto row = [&t](const char* keys, int first) {
    for (int i = 0; keys[i] != '\0'; ++i) t[static_cast<unsigned char>(keys[i])] = first + i;
  };
  row("1234567890-=", 2);
  row("!@#$%^&*()_+", 2);
  row("qwertyuiop[]", 16);
  row("QWERTYUIOP{}", 16);
  row("asdfghjkl;'`", 30);
  row("ASDFGHJKL:\"~", 30);
  row("\\zxcvbnm,./", 43);
  row("|ZXCVBNM<>?", 43);
  t[27] = 1;    // Esc
  t[8] = 14;    // Backspace
  t[127] = 14;  // Backspace as many terminals send it
  t[9] = 15;    // Tab
  t[13] = 28;   // Enter
  t[10] = 28;
  t[' '] = 57;
  // Control letters come from the letter's key.
  for (int c = 1; c <= 26; ++c)
    if (t[c] == 0) t[c] = t['a' + c - 1];
  return t;
}();

}  // namespace

std::uint16_t key_for_char(unsigned char ch) {
  const int scan = ch < 128 ? kScanOfChar[ch] : 0;
  return static_cast<std::uint16_t>((scan << 8) | ch);
}

}  // namespace platform
