// Key decoding of the terminal console. Terminals send the function and cursor keys as CSI
// (ESC [), SS3 (ESC O) or, on the Linux console, ESC [ [ sequences; a modified key carries its
// modifiers as the second parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8), as in ESC [ 1 ; 5 D
// for Ctrl-Left. Decoding by these rules, not by the terminal description, means no terminal
// type can make one key arrive as another.
#include "platform/key_decode.h"

#include <array>
#include <charconv>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace platform {
namespace {

// The keys that have modified forms on the PC, with the codes of those forms: Shift, Ctrl and
// Alt. A cursor or edit key with Shift gave the plain key's code there.
struct KeyForms {
  std::uint16_t plain, shift, ctrl, alt;
};

enum Base {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kInsert,
  kDelete,
  kPgUp,
  kPgDn,
  kCentre,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kBackTab,
  kBaseCount
};

constexpr std::array<KeyForms, kBaseCount> kForms = {{
    {kKeyUp, kKeyUp, scan_key(0x8D), scan_key(0x98)},
    {kKeyDown, kKeyDown, scan_key(0x91), scan_key(0xA0)},
    {kKeyRight, kKeyRight, scan_key(0x74), scan_key(0x9D)},
    {kKeyLeft, kKeyLeft, scan_key(0x73), scan_key(0x9B)},
    {kKeyHome, kKeyHome, scan_key(0x77), scan_key(0x97)},
    {kKeyEnd, kKeyEnd, scan_key(0x75), scan_key(0x9F)},
    {kKeyInsert, kKeyInsert, scan_key(0x92), scan_key(0xA2)},
    {kKeyDelete, kKeyDelete, scan_key(0x93), scan_key(0xA3)},
    {kKeyPgUp, kKeyPgUp, scan_key(0x84), scan_key(0x99)},
    {kKeyPgDn, kKeyPgDn, scan_key(0x76), scan_key(0xA1)},
    {scan_key(0x4C), scan_key(0x4C), scan_key(0x8F), 0},  // the keypad's 5 without Num Lock
    {kKeyF1, scan_key(0x54), scan_key(0x5E), scan_key(0x68)},
    {kKeyF2, scan_key(0x55), scan_key(0x5F), scan_key(0x69)},
    {kKeyF3, scan_key(0x56), scan_key(0x60), scan_key(0x6A)},
    {kKeyF4, scan_key(0x57), scan_key(0x61), scan_key(0x6B)},
    {kKeyF5, scan_key(0x58), scan_key(0x62), scan_key(0x6C)},
    {kKeyF6, scan_key(0x59), scan_key(0x63), scan_key(0x6D)},
    {kKeyF7, scan_key(0x5A), scan_key(0x64), scan_key(0x6E)},
    {kKeyF8, scan_key(0x5B), scan_key(0x65), scan_key(0x6F)},
    {kKeyF9, scan_key(0x5C), scan_key(0x66), scan_key(0x70)},
    {kKeyF10, scan_key(0x5D), scan_key(0x67), scan_key(0x71)},
    {scan_key(0x85), scan_key(0x87), scan_key(0x89), scan_key(0x8B)},  // F11
    {scan_key(0x86), scan_key(0x88), scan_key(0x8A), scan_key(0x8C)},  // F12
    {scan_key(0x0F), scan_key(0x0F), scan_key(0x94), scan_key(0xA5)},  // Shift-Tab (Tab forms)
}};

constexpr int kNone = -1;

// The key of a final byte after CSI or SS3 with no number: cursor keys, Home, End, the keypad's
// centre, F1 to F4, Shift-Tab.
int base_of_letter(char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'E': return kCentre;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    case 'Z': return kBackTab;
    default: return kNone;
  }
}

// The key of ESC [ n ~: the VT220's numbers (rxvt's 7 and 8 for Home and End; F6 to F12 skip 16
// and 22, as the VT220 did).
int base_of_number(int n) {
  switch (n) {
    case 1:
    case 7: return kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4:
    case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: return kF1;
    case 12: return kF2;
    case 13: return kF3;
    case 14: return kF4;
    case 15: return kF5;
    case 17: return kF6;
    case 18: return kF7;
    case 19: return kF8;
    case 20: return kF9;
    case 21: return kF10;
    case 23: return kF11;
    case 24: return kF12;
    default: return kNone;
  }
}

// The code of a key with its modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8; 1 or none
// for no modifier). Ctrl with Alt had no code on the PC: 0.
std::uint16_t with_modifiers(int base, int modifier) {
  if (base == kNone) return 0;
  const int bits = modifier > 1 ? modifier - 1 : 0;
  const bool shift = (bits & 1) != 0;
  const bool alt = (bits & (2 | 8)) != 0;
  const bool ctrl = (bits & 4) != 0;
  const KeyForms& f = kForms[base];
  if (ctrl && alt) return 0;
  if (ctrl) return f.ctrl;
  if (alt) return f.alt;
  return shift ? f.shift : f.plain;
}

// The PC's Alt with a character key: the key's scan code, character 0 (Alt-1 to Alt-0, Alt-minus
// and Alt-equals have codes of their own).
std::uint16_t alt_of_char(unsigned char ch) {
  if (ch >= '1' && ch <= '9') return scan_key(0x78 + (ch - '1'));
  if (ch == '0') return scan_key(0x81);
  if (ch == '-') return scan_key(0x82);
  if (ch == '=') return scan_key(0x83);
  if (ch == 27) return scan_key(0x01);
  return static_cast<std::uint16_t>(key_for_terminal_char(ch) & 0xFF00);
}

// The application keypad's keys (ESC O p ... ESC O y and the rest) are the characters on them.
char keypad_char(char final) {
  constexpr std::string_view kFinals = "pqrstuvwxylmnjkoX";
  constexpr std::string_view kChars = "0123456789,-.*+/=";
  const auto at = kFinals.find(final);
  return at == std::string_view::npos ? '\0' : kChars[at];
}

// The parameters of a CSI sequence: the first number and the modifier (second number).
struct Params {
  int first = 0;
  int modifier = 1;
  bool plain = true;  // only digits and ';' (no private marker, no intermediate byte)
};

Params parse_params(std::string_view p) {
  Params out;
  int index = 0;
  while (!p.empty()) {
    const auto semicolon = p.find(';');
    const std::string_view field = p.substr(0, semicolon);
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size()) {
      if (!field.empty()) out.plain = false;
      value = 0;
    }
    if (index == 0) out.first = value;
    if (index == 1) out.modifier = value;
    ++index;
    if (semicolon == std::string_view::npos) break;
    p.remove_prefix(semicolon + 1);
  }
  return out;
}

std::uint16_t decode_csi(std::string_view params, char final) {
  const Params p = parse_params(params);
  if (!p.plain) return 0;  // mouse reports, private replies, anything with intermediates
  if (final == '~') return with_modifiers(base_of_number(p.first), p.modifier);
  // rxvt marks its modified edit keys by the final byte: ESC [ 7 ^ is Ctrl-Home.
  if (final == '^') return with_modifiers(base_of_number(p.first), 5);
  if (final == '$') return with_modifiers(base_of_number(p.first), 2);
  if (final == '@') return with_modifiers(base_of_number(p.first), 6);
  // ESC [ 1 ; 5 D and the like; a lone number before a letter is no key (ESC [ 2 D moves the
  // cursor in a reply, not a key).
  if (p.first > 1) return 0;
  // rxvt's Shift with a cursor key: ESC [ a to ESC [ d.
  if (final >= 'a' && final <= 'd' && params.empty())
    return with_modifiers(base_of_letter(static_cast<char>(final - 'a' + 'A')), 2);
  return with_modifiers(base_of_letter(final), p.modifier);
}

std::uint16_t decode_ss3(std::string_view params, char final) {
  const Params p = parse_params(params);
  if (!p.plain) return 0;
  if (final == 'M') return kKeyEnter;  // the keypad's Enter in application mode
  // rxvt's (and screen's) Ctrl with a cursor key: ESC O a to ESC O d.
  if (final >= 'a' && final <= 'd' && params.empty())
    return with_modifiers(base_of_letter(static_cast<char>(final - 'a' + 'A')), 5);
  if (const char ch = keypad_char(final); ch != '\0' && params.empty())
    return key_for_char(static_cast<unsigned char>(ch));
  // Old xterms put the modifier straight after O: ESC O 5 P.
  return with_modifiers(base_of_letter(final), p.modifier > 1 ? p.modifier : p.first);
}

enum class Scan { kWhole, kUnfinished };
struct Found {
  Scan scan;
  std::size_t length;  // bytes of the key
  std::uint16_t key;
};

// The length of the UTF-8 sequence a lead byte opens; 0 for a byte that opens none.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The character of a whole UTF-8 sequence; 0 when malformed.
char32_t utf8_char(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  if (s.size() == 1) return lead;
  char32_t ch = lead & (0x7F >> s.size());
  for (std::size_t i = 1; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    ch = ch << 6 | (b & 0x3F);
  }
  return ch;
}

// A character at the front of s (not an Esc).
Found scan_char(std::string_view s) {
  const std::size_t n = utf8_length(static_cast<unsigned char>(s[0]));
  if (n == 0) return {Scan::kWhole, 1, 0};
  if (s.size() < n) return {Scan::kUnfinished, 0, 0};
  return {Scan::kWhole, n, key_for_terminal_char(utf8_char(s.substr(0, n)))};
}

// A key that starts with Esc at the front of s. Pre: s[0] is Esc.
Found scan_escape(std::string_view s) {
  if (s.size() < 2) return {Scan::kUnfinished, 0, 0};
  const char second = s[1];
  if (second == '[' || second == 'O') {
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (second == '[' && s.size() >= 3 && s[2] == '[') {
      if (s.size() < 4) return {Scan::kUnfinished, 0, 0};
      const char final = s[3];
      const std::uint16_t key =
          final >= 'A' && final <= 'E' ? kForms[kF1 + (final - 'A')].plain : 0;
      return {Scan::kWhole, 4, key};
    }
    // Parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, then the final byte 0x40-0x7E.
    std::size_t i = 2;
    // rxvt ends its Shift forms with '$', an intermediate byte by the standard.
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 &&
           static_cast<unsigned char>(s[i]) <= 0x3F && !(second == '[' && s[i] == '$'))
      ++i;
    if (i == s.size()) return {Scan::kUnfinished, 0, 0};
    const auto final = static_cast<unsigned char>(s[i]);
    if ((final < 0x40 || final > 0x7E) && final != '$')
      return {Scan::kWhole, i, 0};  // broken off: drop the start
    const std::string_view params = s.substr(2, i - 2);
    const std::uint16_t key = second == '[' ? decode_csi(params, static_cast<char>(final))
                                            : decode_ss3(params, static_cast<char>(final));
    return {Scan::kWhole, i + 1, key};
  }
  if (second == '\x1b') {
    // Esc before a sequence or an Esc: Alt with that key (tmux and some terminals send Alt-Up
    // so). Only Alt-Esc and the keys with Alt forms keep a code.
    if (s.size() == 2) return {Scan::kUnfinished, 0, 0};
    if (s[2] != '[' && s[2] != 'O') return {Scan::kWhole, 2, alt_of_char(27)};
    const Found inner = scan_escape(s.substr(1));
    if (inner.scan == Scan::kUnfinished) return inner;
    std::uint16_t key = 0;
    for (const KeyForms& f : kForms)
      if (inner.key != 0 && inner.key == f.plain) key = f.alt;
    return {Scan::kWhole, inner.length + 1, key};
  }
  // Alt with a character: the character's whole UTF-8 sequence belongs to it.
  const std::size_t n = utf8_length(static_cast<unsigned char>(second));
  if (n == 0) return {Scan::kWhole, 2, 0};
  if (s.size() < 1 + n) return {Scan::kUnfinished, 0, 0};
  const std::uint16_t key = n == 1 ? alt_of_char(static_cast<unsigned char>(second)) : 0;
  return {Scan::kWhole, 1 + n, key};
}

}  // namespace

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

std::uint16_t key_for_sequence(std::string_view sequence) {
  if (sequence.size() < 2 || sequence[0] != '\x1b') return 0;
  const Found f = scan_escape(sequence);
  return f.scan == Scan::kWhole && f.length == sequence.size() ? f.key : 0;
}

void KeyDecoder::feed(std::string_view bytes, long long now_ms, std::vector<std::uint16_t>& keys) {
  if (held_.empty()) held_since_ = now_ms;
  held_.append(bytes);
  const std::size_t before = keys.size();
  decode(keys);
  // What is left over started with these bytes, not with the key taken before it.
  if (keys.size() != before && !held_.empty()) held_since_ = now_ms;
}

void KeyDecoder::decode(std::vector<std::uint16_t>& keys) {
  std::size_t at = 0;
  while (at < held_.size()) {
    const std::string_view rest = std::string_view(held_).substr(at);
    const Found f = rest[0] == '\x1b' ? scan_escape(rest) : scan_char(rest);
    if (f.scan == Scan::kUnfinished) break;
    keys.push_back(f.key);
    at += f.length;
  }
  held_.erase(0, at);
}

int KeyDecoder::ms_until_due(long long now_ms) const {
  if (held_.empty()) return -1;
  const long long left = held_since_ + kEscapeDelayMs - now_ms;
  return left > 0 ? static_cast<int>(left) : 0;
}

void KeyDecoder::settle(long long now_ms, std::vector<std::uint16_t>& keys) {
  if (held_.empty() || ms_until_due(now_ms) != 0) return;
  // A lone Esc is the Esc key and Esc Esc is Alt-Esc; an unfinished sequence or character that
  // stopped coming is dropped whole.
  if (held_ == "\x1b") keys.push_back(kKeyEsc);
  if (held_ == "\x1b\x1b") keys.push_back(alt_of_char(27));
  held_.clear();
}

}  // namespace platform
