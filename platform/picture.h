// The logo's 320 x 200 four-colour picture memory as the PC's graphics adapter lays it out: even
// rows from offset 0, odd rows from 8192, 80 bytes a row, four pixels a byte with the leftmost in
// the highest bits. The picture mode shows it and the course tool writes it through these.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
inline constexpr int kPictureBytes = 16384;
using PictureMemory = std::array<std::uint8_t, kPictureBytes>;

// The byte that holds pixel (x, y), and the shift of its two bits in it.
constexpr int picture_offset(int x, int y) { return (y & 1) * 8192 + (y >> 1) * 80 + (x >> 2); }
constexpr int picture_shift(int x) { return 6 - 2 * (x & 3); }

}  // namespace platform
