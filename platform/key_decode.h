// What terminals send, to PC key codes: characters (UTF-8), and the escape sequences of the
// function, cursor and edit keys with their Shift, Alt and Ctrl variants across terminal families.
// The decoder is pure: it takes the bytes and the time they arrived, so that the escape delay is
// tested without sleeping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The PC key code of a character that the terminal sends: Backspace arrives as 8 or 127, Enter as
// 13 (or 10), characters beyond ASCII by their code-page-437 byte with scan code 0; 0 when the
// character has no PC key.
std::uint16_t key_for_terminal_char(char32_t ch);

// The PC key code of one whole escape sequence (Esc included); 0 when it is no key the PC had, or
// not a whole sequence.
std::uint16_t key_for_sequence(std::string_view sequence);

// Splits the terminal's bytes into keys. An Esc is a key of its own when nothing follows it
// within the escape delay or another Esc that starts no sequence follows it; an Esc followed by
// more is one key: a known sequence, Alt with a character, or an unknown sequence swallowed up to
// its final byte. Keys with no PC code (unknown
// sequences, bracketed-paste markers, Ctrl-Alt combinations) come out as 0.
class KeyDecoder {
 public:
  static constexpr int kEscapeDelayMs = 25;

  // Bytes that have arrived at now_ms (any clock in milliseconds); decoded keys are appended.
  void feed(std::string_view bytes, long long now_ms, std::vector<std::uint16_t>& keys);
  // With bytes held back (an Esc or an unfinished sequence): milliseconds until they are settled
  // (0: due now); -1 when nothing is held.
  int ms_until_due(long long now_ms) const;
  // Settles what is held once the delay has run out: a lone Esc is the Esc key, an unfinished
  // sequence is dropped.
  void settle(long long now_ms, std::vector<std::uint16_t>& keys);

 private:
  // Decodes whole keys from the front of held_; stops at an unfinished one.
  void decode(std::vector<std::uint16_t>& keys);
  std::string held_;
  long long held_since_ = 0;
};

}  // namespace platform
