// Key decoding of the terminal console. Terminals send the function and cursor keys as CSI
// (ESC [), SS3 (ESC O) or, on the Linux console, ESC [ [ sequences; a modified key carries its
// modifiers as the second parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8), as in ESC [ 1 ; 5 D
// for Ctrl-Left. Decoding by one table of these encodings (kEncodings), not by the terminal
// description, means no terminal type can make one key arrive as another.
#include "platform/key_decode.h"

#include <array>
#include <charconv>
#include <string>
#include <utility>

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

// One way a terminal sends a key, in its unmodified form: the bytes after ESC, and the key (with
// its modified forms) or the character it stands for. A modified key carries its modifier as a
// second number (ESC [ 1 ; 5 D, ESC [ 5 ; 5 ~), or as the only number after SS3 on old xterms
// (ESC O 5 P): decoding takes that number off and looks up what is left here.
struct Encoding {
  std::string_view tail;
  int base = kNone;
  char ch = '\0';    // for keys without modified forms: the character they deliver
  int modifier = 1;  // for forms that carry their modifier in the final byte
};

constexpr std::array kEncodings = std::to_array<Encoding>({
    {"[A", kUp},
    {"[B", kDown},
    {"[C", kRight},
    {"[D", kLeft},
    {"[H", kHome},
    {"[F", kEnd},
    {"[E", kCentre},  // the keypad's 5 without Num Lock
    {"[P", kF1},      // xterm's modified F1 to F4 come as CSI: ESC [ 1 ; 2 P is Shift-F1
    {"[Q", kF2},
    {"[R", kF3},
    {"[S", kF4},
    {"[Z", kBackTab},
    {"OA", kUp},
    {"OB", kDown},
    {"OC", kRight},
    {"OD", kLeft},
    {"OH", kHome},
    {"OF", kEnd},
    {"OE", kCentre},
    {"OP", kF1},
    {"OQ", kF2},
    {"OR", kF3},
    {"OS", kF4},
    {"[1~", kHome},
    {"[7~", kHome},  // rxvt
    {"[2~", kInsert},
    {"[3~", kDelete},
    {"[4~", kEnd},
    {"[8~", kEnd},  // rxvt
    {"[5~", kPgUp},
    {"[6~", kPgDn},
    {"[11~", kF1},  // the VT220's numbers, which skip 16 and 22
    {"[12~", kF2},
    {"[13~", kF3},
    {"[14~", kF4},
    {"[15~", kF5},
    {"[17~", kF6},
    {"[18~", kF7},
    {"[19~", kF8},
    {"[20~", kF9},
    {"[21~", kF10},
    {"[23~", kF11},
    {"[24~", kF12},
    {"[[A", kF1},  // the Linux console's F1 to F5
    {"[[B", kF2},
    {"[[C", kF3},
    {"[[D", kF4},
    {"[[E", kF5},
    {"[a", kUp, '\0', 2},  // rxvt's Shift with a cursor key
    {"[b", kDown, '\0', 2},
    {"[c", kRight, '\0', 2},
    {"[d", kLeft, '\0', 2},
    {"Oa", kUp, '\0', 5},  // rxvt's and screen's Ctrl with a cursor key
    {"Ob", kDown, '\0', 5},
    {"Oc", kRight, '\0', 5},
    {"Od", kLeft, '\0', 5},
    {"OM", kNone, '\r'},  // the keypad's Enter in application mode
    {"Op", kNone, '0'},   // the keypad's other keys in application mode are their characters
    {"Oq", kNone, '1'},
    {"Or", kNone, '2'},
    {"Os", kNone, '3'},
    {"Ot", kNone, '4'},
    {"Ou", kNone, '5'},
    {"Ov", kNone, '6'},
    {"Ow", kNone, '7'},
    {"Ox", kNone, '8'},
    {"Oy", kNone, '9'},
    {"Ol", kNone, ','},
    {"Om", kNone, '-'},
    {"On", kNone, '.'},
    {"Oj", kNone, '*'},
    {"Ok", kNone, '+'},
    {"Oo", kNone, '/'},
    {"OX", kNone, '='},
});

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
  return static_cast<std::uint16_t>(key_for_terminal_char(ch) & 0xFF00);
}

// The parameters of a CSI or SS3 sequence: the first number and the modifier (second number).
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

// The row of kEncodings with this tail; nullptr when none has it.
const Encoding* encoding_of(std::string_view tail) {
  for (const Encoding& e : kEncodings)
    if (e.tail == tail) return &e;
  return nullptr;
}

// The key of a row sent as it stands, with no modifier parameter.
std::uint16_t unmodified_key(const Encoding& e) {
  return e.base == kNone ? key_for_terminal_char(static_cast<unsigned char>(e.ch))
                         : with_modifiers(e.base, e.modifier);
}

// The key of the sequence ESC introducer params final. Pre: introducer is '[' or 'O'.
std::uint16_t decode_sequence(char introducer, std::string_view params, char final) {
  Params p = parse_params(params);
  if (!p.plain) return 0;  // mouse reports, private replies, anything with intermediates
  // rxvt marks its modified edit keys by the final byte: ESC [ 7 ^ is Ctrl-Home.
  if (introducer == '[' && (final == '^' || final == '$' || final == '@')) {
    p.modifier = final == '^' ? 5 : final == '$' ? 2 : 6;
    final = '~';
  }
  // Old xterms put the modifier straight after O: ESC O 5 P.
  if (introducer == 'O' && p.modifier == 1 && p.first > 1) std::swap(p.first, p.modifier);
  // Before a letter the first number is the modifier's placeholder 1; any other makes no key
  // (ESC [ 2 D moves the cursor in a reply, not a key).
  std::string tail(1, introducer);
  if (final == '~' || p.first > 1) tail += std::to_string(p.first);
  tail += final;
  const Encoding* e = encoding_of(tail);
  if (e == nullptr) return 0;
  // Forms whose final byte is their modifier, and keys with no modified forms, take no other.
  if (e->modifier != 1 || e->base == kNone) return params.empty() ? unmodified_key(*e) : 0;
  return with_modifiers(e->base, p.modifier);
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
      const Encoding* e = encoding_of(s.substr(1, 3));
      return {Scan::kWhole, 4, e != nullptr ? unmodified_key(*e) : std::uint16_t{0}};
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
    return {Scan::kWhole, i + 1, decode_sequence(second, params, static_cast<char>(final))};
  }
  if (second == '\x1b') {
    // Esc before a sequence: Alt with that key (tmux and some terminals send Alt-Up so); only
    // the keys with Alt forms keep a code. Esc before anything else is the Esc key, typed twice
    // fast or ahead: the second Esc starts a key of its own.
    if (s.size() == 2) return {Scan::kUnfinished, 0, 0};
    if (s[2] != '[' && s[2] != 'O') return {Scan::kWhole, 1, kKeyEsc};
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
  // A lone Esc is the Esc key, and so is each of two; an unfinished sequence or character that
  // stopped coming is dropped whole.
  if (held_ == "\x1b") keys.push_back(kKeyEsc);
  if (held_ == "\x1b\x1b") keys.insert(keys.end(), 2, kKeyEsc);
  held_.clear();
}

}  // namespace platform
