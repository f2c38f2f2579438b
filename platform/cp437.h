// Code page 437, the PC's character set, as Unicode: what each cell byte looks like on a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

// All 256 glyphs as the PC shows them, control codes included (1 is a smiling face, 3 a heart);
// 0 shows as a blank.
extern const std::array<char32_t, 256> kCp437;

inline char32_t cp437_to_unicode(std::uint8_t byte) { return kCp437[byte]; }
// The code-page-437 byte that shows this character, -1 when none does. A blank is 32, never 0.
int unicode_to_cp437(char32_t ch);

// Appends the character in UTF-8. Pre: ch is below U+10000, as every glyph of the code page is.
void append_utf8(std::string& out, char32_t ch);

}  // namespace platform
