// The terminal console's output: opens the terminal through curses, chooses the colours it can
// show, presents the cell memory (only the cells that changed since the last presentation), and
// puts the terminal back as the shell had it.
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"
#include "platform/terminal_state.h"

namespace platform {

namespace {

void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace

void TerminalConsole::State::open_terminal() {
  // Only the character type follows the user's locale: number formats stay those of C.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  for (int b = 0; b < 256; ++b) {
    const wchar_t ch = static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(b)));
    glyphs[b] = ::wcwidth(ch) == 1 ? ch : L'?';
  }

  ::tcgetattr(STDIN_FILENO, &shell_modes);
  signals.install(wake);
  // newterm, unlike initscr, comes back with null for a terminal type it does not know.
  screen = ::newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    signals.restore();
    return;
  }
  ::set_escdelay(terminal::kEscDelayMs);
  ::raw();
  ::noecho();
  ::nonl();  // else Enter arrives as 10
  ::keypad(stdscr, TRUE);
  ::nodelay(stdscr, TRUE);  // the console waits in poll() itself
  ::intrflush(stdscr, FALSE);
  ::leaveok(stdscr, TRUE);
  choose_colours();
  bind_raw_keys();
  prepare_reset_bytes();
  mode = depth == ColourDepth::kMono ? kModeMono : kModeColour;
}

void TerminalConsole::State::choose_colours() {
  const char* no_colour = std::getenv("NO_COLOR");
  if ((no_colour != nullptr && no_colour[0] != '\0') || !::has_colors()) return;
  ::start_color();
  if (COLORS >= 16 && COLOR_PAIRS >= 128) {
    depth = ColourDepth::kColour16;
    picture_possible = COLOR_PAIRS >= kPairsNeededForPicture;
    default_pair_zero = COLOR_PAIRS > kPairsNeededForPicture && ::use_default_colors() == OK;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    depth = ColourDepth::kColour8;
  }
}

void TerminalConsole::State::prepare_reset_bytes() {
  std::string bytes;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* cap = ::tigetstr(name);
    if (cap != nullptr && cap != reinterpret_cast<char*>(-1)) bytes += cap;
  }
  terminal::arm_crash_reset(bytes, shell_modes);
}

int TerminalConsole::State::colour_pair(int pair, int fg, int bg) {
  // Pair 0 is the terminal's own first pair, light grey on black unless the terminal's own
  // colours took its place.
  if (pair == 0 && default_pair_zero) pair = kPairsNeededForPicture;
  if (pair != 0 && !pair_ready[pair]) {
    ::init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
    pair_ready[pair] = true;
  }
  return pair;
}

void TerminalConsole::State::draw_cell(int index, std::uint32_t value) {
  wchar_t text[2] = {L' ', L'\0'};
  attr_t attributes = A_NORMAL;
  int pair = 0;
  if ((value & kPictureCell) != 0) {
    const int upper = pc_to_ansi(static_cast<int>(value >> 4) & 15);
    const int lower = pc_to_ansi(static_cast<int>(value) & 15);
    text[0] = L'\u2580';  // upper half block: foreground above, background below
    pair = colour_pair(picture_colour_pair(upper, lower), upper, lower);
  } else {
    const CellStyle style = style_for_attribute(static_cast<std::uint8_t>(value >> 8), depth);
    if (!style.invisible) text[0] = glyphs[value & 0xFF];
    if (style.bold) attributes |= A_BOLD;
    if (style.underline) attributes |= A_UNDERLINE;
    if (style.reverse) attributes |= A_REVERSE;
    if (style.blink) attributes |= A_BLINK;
    if (depth != ColourDepth::kMono)
      pair = colour_pair(text_colour_pair(style.fg, style.bg), style.fg, style.bg);
  }
  cchar_t cell;
  ::setcchar(&cell, text, attributes, 0, &pair);
  mvwadd_wch(stdscr, index / kColumns, index % kColumns, &cell);
}

void TerminalConsole::State::present() {
  if (!can_draw() || too_small) return;
  const Frame next = picture_shown ? picture_frame(picture_memory(), background_colour())
                                   : text_frame(text_screen());
  if (shown_valid) {
    for (const int i : changed_cells(shown, next)) draw_cell(i, next[i]);
  } else {
    for (int i = 0; i < kRows * kColumns; ++i) draw_cell(i, next[i]);
  }
  shown = next;
  shown_valid = true;

  const TextScreen& t = text_screen();
  const bool visible = !picture_shown && (t.cursor_first & 0x20) == 0 &&
                       t.cursor_first <= t.cursor_last && t.cursor_row >= 0 &&
                       t.cursor_row < kRows && t.cursor_col >= 0 && t.cursor_col < kColumns;
  if (visible) ::wmove(stdscr, t.cursor_row, t.cursor_col);
  // A hidden cursor may stay wherever the last change left it.
  ::leaveok(stdscr, visible ? FALSE : TRUE);
  if (static_cast<int>(visible) != cursor_visible) {
    ::curs_set(visible ? 1 : 0);
    cursor_visible = visible;
  }
  ::wnoutrefresh(stdscr);
  ::doupdate();
}

void TerminalConsole::State::restore() {
  if (screen == nullptr || restored) return;
  if (!terminal_gone()) {
    ::curs_set(1);
    ::endwin();
  }
  restored = true;
  terminal::disarm_crash_reset();
  signals.restore();
}

// Leaving the terminal takes the program's screen with it; what it wrote as console output (a
// fatal error's message) is said again in the user's shell.
void TerminalConsole::State::say_console_text() {
  if (console_text.find_first_not_of(" \r\n") == std::string::npos) return;
  std::string out;
  for (const char ch : console_text)
    if (ch != '\r')
      append_utf8(out, ch == '\n' ? U'\n' : cp437_to_unicode(static_cast<std::uint8_t>(ch)));
  std::fflush(stdout);
  terminal::write_all(STDOUT_FILENO, out);
}

namespace terminal {

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace terminal

}  // namespace platform
