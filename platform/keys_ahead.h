// Keys typed ahead of a child program: those the parent had read but not used when it started the
// child, as they would have waited in the PC's keyboard buffer. They go to the child in its
// environment as hexadecimal key codes ("3920,1C0D").
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace platform::terminal {

// The environment variable that holds them.
const char* keys_ahead_variable();
// At most this many are taken from the variable.
inline constexpr std::size_t kMostKeysAhead = 64;

std::string keys_ahead_text(const std::deque<std::uint16_t>& keys);
// The keys of such a text: a code of 0 or above FFFF is dropped, and the text ends at the first
// thing that is no code.
std::vector<std::uint16_t> parse_keys_ahead(std::string_view text);

}  // namespace platform::terminal
