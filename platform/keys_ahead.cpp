// Keys typed ahead of a child program, written into its environment and read back from it there.
#include "platform/keys_ahead.h"

#include <charconv>
#include <cstdio>

namespace platform::terminal {

// Joins queued key codes into one comma-separated string and splits such a string again, keeping
// their order. The reader stops at the first malformed piece and returns the keys it has by then.
const char* keys_ahead_variable() { return "ORQ_KEYS_AHEAD"; }

std::string keys_ahead_text(const std::deque<std::uint16_t>& keys) {
  std::string text;
  for (const std::uint16_t key : keys) {
    char code[8];
    std::snprintf(code, sizeof code, "%s%04X", text.empty() ? "" : ",", key);
    text += code;
  }
  return text;
}

std::vector<std::uint16_t> parse_keys_ahead(std::string_view text) {
  std::vector<std::uint16_t> keys;
  while (!text.empty() && keys.size() < kMostKeysAhead) {
    unsigned long key = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), key, 16);
    if (error != std::errc{}) break;
    // Dropped codes do not count towards the limit, which is tested against the keys kept.
    if (key != 0 && key <= 0xFFFF) keys.push_back(static_cast<std::uint16_t>(key));
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty() || text[0] != ',') break;
    text.remove_prefix(1);
  }
  return keys;
}

}  // namespace platform::terminal
