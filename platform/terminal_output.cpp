// The terminal console's output: opens the terminal with its own description, chooses the colours
// it can show, and presents the cell memory: only the cells that changed since the last
// presentation, with the terminal's own control strings, in one write. No colour reset ends an
// update (the next one sets what it needs) and a hidden cursor stays where the last cell left it.
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"
#include "platform/terminal_state.h"

namespace platform {

namespace {

// Set in the environment of a child while this program holds the alternate screen for it.
constexpr const char* kScreenHeld = "ORQ_SCREEN_HELD";

// The line settings of a full-screen program: keys one by one as they come, no echo, no signal
// keys (Ctrl-C is a key like any other), Enter as 13.
struct termios program_modes_of(const struct termios& shell) {
  struct termios modes = shell;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

void TerminalConsole::State::open_terminal() {
  // Only the character type follows the user's locale: number formats stay those of C.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  for (int b = 0; b < 256; ++b) {
    const char32_t ch = cp437_to_unicode(static_cast<std::uint8_t>(b));
    glyphs[b] = ::wcwidth(static_cast<wchar_t>(ch)) == 1 ? ch : U'?';
  }
  const char* held = std::getenv(kScreenHeld);
  screen_held = held != nullptr && held[0] == '1';
  ::unsetenv(kScreenHeld);  // it speaks of our parent only
  // Typed ahead for us: read before any key that comes now.
  if (const char* ahead = std::getenv(terminal::keys_ahead_variable()); ahead != nullptr) {
    for (const std::uint16_t key : terminal::parse_keys_ahead(ahead)) keys.push_back(key);
    ::unsetenv(terminal::keys_ahead_variable());
  }

  caps = terminal::load_capabilities(STDOUT_FILENO);
  if (!caps.known) return;
  ::tcgetattr(STDIN_FILENO, &shell_modes);
  program_modes = program_modes_of(shell_modes);
  signals.install(wake);
  open = true;
  choose_colours();
  prepare_reset_bytes();
  enter_program_modes(!screen_held);
  mode = depth == ColourDepth::kMono ? kModeMono : kModeColour;
}

void TerminalConsole::State::choose_colours() {
  const char* no_colour = std::getenv("NO_COLOR");
  if ((no_colour != nullptr && no_colour[0] != '\0') || caps.colours < 8) return;
  if (caps.colours >= 16) {
    depth = ColourDepth::kColour16;
    picture_possible = true;
  } else {
    depth = ColourDepth::kColour8;
  }
}

void TerminalConsole::State::prepare_reset_bytes() {
  std::string bytes = caps.sgr0 + caps.cnorm;
  if (title_on) bytes += caps.title_start + caps.title_end + caps.title_pop;
  if (!screen_held) bytes += caps.rmcup;
  terminal::arm_crash_reset(bytes, shell_modes);
}

void TerminalConsole::State::forget_terminal() {
  shown_valid = false;
  pen.known = false;
  at_row = at_column = -1;
  cursor_visible = -1;
}

void TerminalConsole::State::flush() {
  if (!out.empty() && !gone) terminal::write_all(STDOUT_FILENO, out);
  out.clear();
}

void TerminalConsole::State::move_to(int row, int column) {
  if (row == at_row && column == at_column) return;
  // After the last column the cursor waits at the margin; the next character starts the next
  // row, on an 80-column terminal that wraps so.
  const bool wraps = caps.auto_margin && caps.wrap_glitch && columns == kColumns;
  if (wraps && at_column == kColumns && row == at_row + 1 && column == 0) return;
  out += terminal::address_of(caps, row + origin_row, column + origin_column);
  at_row = row;
  at_column = column;
}

void TerminalConsole::State::set_pen(const CellStyle& wanted) {
  CellStyle style = wanted;
  style.invisible = false;  // a blank, not a look
  if (pen.known && pen.style == style) return;
  const CellStyle& was = pen.style;
  const bool turn_off = !pen.known || (was.bold && !style.bold) ||
                        (was.underline && !style.underline) || (was.reverse && !style.reverse) ||
                        (was.blink && !style.blink) || (was.fg >= 0 && style.fg < 0) ||
                        (was.bg >= 0 && style.bg < 0);
  CellStyle now = pen.style;
  if (turn_off) {
    out += caps.sgr0;
    now = CellStyle{};
  }
  if (style.bold && !now.bold) out += caps.bold;
  if (style.underline && !now.underline) out += caps.underline;
  if (style.reverse && !now.reverse) out += caps.reverse;
  if (style.blink && !now.blink) out += caps.blink;
  if (style.fg >= 0 && style.fg != now.fg) out += caps.foreground[style.fg & 15];
  if (style.bg >= 0 && style.bg != now.bg) out += caps.background[style.bg & 15];
  pen = {style, true};
}

namespace {

// The look and the glyph of one cell of a frame.
struct Look {
  CellStyle style;
  char32_t glyph;
};

Look look_of(std::uint32_t value, ColourDepth depth, const std::array<char32_t, 256>& glyphs) {
  Look look{};
  if ((value & kPictureCell) != 0) {
    // An upper half block: the foreground colours the upper half, the background the lower.
    look.style.fg = pc_to_ansi(static_cast<int>(value >> 4) & 15);
    look.style.bg = pc_to_ansi(static_cast<int>(value) & 15);
    look.glyph = U'\u2580';
    return look;
  }
  look.style = style_for_attribute(static_cast<std::uint8_t>(value >> 8), depth);
  look.glyph = look.style.invisible ? U' ' : glyphs[value & 0xFF];
  return look;
}

}  // namespace

void TerminalConsole::State::draw_cell(int index, std::uint32_t value) {
  const int row = index / kColumns;
  const int column = index % kColumns;
  if (row < top_row) return;  // in the window title
  // A terminal that scrolls when its last cell is written keeps that cell blank.
  if (row + origin_row == rows - 1 && column + origin_column == columns - 1 && caps.auto_margin &&
      !caps.wrap_glitch)
    return;
  const Look look = look_of(value, depth, glyphs);
  move_to(row, column);
  set_pen(look.style);
  append_utf8(out, look.glyph);
  ++at_column;
}

void TerminalConsole::State::show_cursor(bool visible) {
  if (static_cast<int>(visible) == cursor_visible) return;
  out += visible ? caps.cnorm : caps.civis;
  cursor_visible = visible;
}

bool TerminalConsole::State::short_gap_in_pen_look(const Frame& next, int index) const {
  const int row = index / kColumns;
  const int column = index % kColumns;
  if (!pen.known || row != at_row || column <= at_column || column - at_column > 3) return false;
  for (int c = at_column; c < column; ++c) {
    CellStyle style = look_of(next[row * kColumns + c], depth, glyphs).style;
    style.invisible = false;
    if (style != pen.style) return false;
  }
  return true;
}

int TerminalConsole::State::erase_look(std::uint32_t value) const {
  const Look look = look_of(value, depth, glyphs);
  if (look.glyph != U' ' || look.style.reverse || look.style.underline) return kNotErasable;
  // Without bce an erase leaves the terminal's own background.
  if (look.style.bg >= 0 && !caps.back_colour_erase) return kNotErasable;
  return (look.style.fg + 1) * kPenColours + look.style.bg + 1;
}

void TerminalConsole::State::set_erase_pen(int erase) {
  // The blank's colours and nothing else on: no mark on the blanks, as if they had been written.
  CellStyle style;
  style.fg = erase / kPenColours - 1;
  style.bg = erase % kPenColours - 1;
  set_pen(style);
}

void TerminalConsole::State::draw_changes(const Frame& next) {
  for (int row = top_row; row < kRows; ++row) {
    const int first = row * kColumns;
    // The row's end, blank in one background that an erase to the end of the line gives.
    int tail = kColumns;
    const int tail_look = erase_look(next[first + kColumns - 1]);
    if (tail_look != kNotErasable && !caps.el.empty())
      while (tail > 0 && erase_look(next[first + tail - 1]) == tail_look) --tail;
    int changed_in_tail = 0;
    for (int c = tail; c < kColumns; ++c) changed_in_tail += shown[first + c] != next[first + c];
    const bool erase_tail = changed_in_tail > static_cast<int>(caps.el.size());
    const int end = erase_tail ? tail : kColumns;

    for (int c = 0; c < end; ++c) {
      const int i = first + c;
      if (shown[i] == next[i]) continue;
      // A run of blanks that an erase of characters gives, longer than the erase and the cursor
      // address after it cost.
      const int look = caps.ech.empty() ? kNotErasable : erase_look(next[i]);
      int run = 0;
      if (look != kNotErasable)
        while (c + run < end && shown[i + run] != next[i + run] &&
               erase_look(next[i + run]) == look)
          ++run;
      const std::string erase = run > 8 ? terminal::with_count(caps.ech, run) : std::string{};
      if (!erase.empty() &&
          run > static_cast<int>(erase.size() + terminal::address_of(caps, row, c).size())) {
        move_to(row, c);
        set_erase_pen(look);
        out += erase;
        c += run - 1;
        continue;
      }
      // A gap of a few cells in the pen's look costs less sent again than a cursor address.
      if (short_gap_in_pen_look(next, i))
        for (int gap = at_row * kColumns + at_column; gap < i; ++gap) draw_cell(gap, next[gap]);
      draw_cell(i, next[i]);
    }
    if (erase_tail) {
      move_to(row, tail);
      set_erase_pen(tail_look);
      out += caps.el;
    }
  }
}

void TerminalConsole::State::draw_fresh(const Frame& next) {
  // The terminal may hold anything (a notice, another program's screen, cells beyond 80 x 25): it
  // is cleared in the background most blanks have, and those blanks are not sent again.
  std::array<int, kPenColours * kPenColours> blanks{};
  for (int i = top_row * kColumns; i < kRows * kColumns; ++i)
    if (const int look = erase_look(next[i]); look != kNotErasable) ++blanks[look];
  const int look =
      static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
  out += caps.sgr0;
  pen = {CellStyle{}, true};
  set_erase_pen(look);
  out += caps.clear;
  // Clearing leaves the cursor at the terminal's first cell.
  at_row = -origin_row;
  at_column = -origin_column;
  for (int i = top_row * kColumns; i < kRows * kColumns; ++i) {
    if (blanks[look] > 0 && erase_look(next[i]) == look) continue;
    if (short_gap_in_pen_look(next, i))
      for (int gap = at_row * kColumns + at_column; gap < i; ++gap) draw_cell(gap, next[gap]);
    draw_cell(i, next[i]);
  }
}

void TerminalConsole::State::present() {
  if (!can_draw() || too_small) return;
  const Frame next = picture_shown ? picture_frame(picture_memory(), background_colour())
                                   : text_frame(text_screen());
  const std::size_t start = out.size();
  if (shown_valid) {
    draw_changes(next);
    // A screen that has changed nearly whole may cost less cleared and drawn afresh; a smaller
    // change never does.
    constexpr std::size_t kWorthTryingAfresh = 640;
    if (out.size() - start > kWorthTryingAfresh) {
      const std::string changes = out.substr(start);
      const Pen pen_after = pen;
      const int row_after = at_row, column_after = at_column;
      out.resize(start);
      draw_fresh(next);
      if (out.size() - start >= changes.size()) {
        out.resize(start);
        out += changes;
        pen = pen_after;
        at_row = row_after;
        at_column = column_after;
      }
    }
  } else {
    draw_fresh(next);
  }
  shown = next;
  shown_valid = true;
  if (top_row > 0) show_title(next);

  const TextScreen& t = text_screen();
  // Bit 5 of the first scan line turns the PC's cursor off; one scan line shows none here.
  const bool visible = !picture_shown && (t.cursor_first & 0x20) == 0 &&
                       t.cursor_first < t.cursor_last && t.cursor_row >= top_row &&
                       t.cursor_row < kRows && t.cursor_col >= 0 && t.cursor_col < kColumns;
  if (visible) move_to(t.cursor_row, t.cursor_col);
  show_cursor(visible);
  flush();
}

namespace {

// The text of screen row 0 for a window title: its glyphs without the frame's lines and the blanks
// around them. Every cell is a printable glyph, so nothing in it can end the title early.
std::string title_text(const Frame& frame, const std::array<char32_t, 256>& glyphs) {
  std::u32string text;
  for (int c = 0; c < kColumns; ++c) {
    const std::uint32_t value = frame[c];
    char32_t ch = (value & kPictureCell) != 0 ? U' ' : glyphs[value & 0xFF];
    if ((ch >= U'\u2500' && ch <= U'\u257F') || ch == U'\u00A0') ch = U' ';
    text += ch;
  }
  const auto first = text.find_first_not_of(U' ');
  if (first == std::u32string::npos) return {};
  text = text.substr(first, text.find_last_not_of(U' ') - first + 1);
  std::string out;
  for (const char32_t ch : text) append_utf8(out, ch);
  return out;
}

}  // namespace

void TerminalConsole::State::show_title(const Frame& next) {
  if (caps.title_start.empty()) return;
  const std::string text = title_text(next, glyphs);
  if (title_on && text == title_shown) return;
  if (!title_on) {
    out += caps.title_push;
    title_on = true;
    prepare_reset_bytes();
  }
  out += caps.title_start;
  out += text;
  out += caps.title_end;
  title_shown = text;
}

// Ours is emptied first: a terminal without the stack of titles keeps an empty one, not ours.
void TerminalConsole::State::title_off() {
  if (!title_on) return;
  out += caps.title_start;
  out += caps.title_end;
  out += caps.title_pop;
  title_on = false;
  title_shown.clear();
  prepare_reset_bytes();
}

void TerminalConsole::State::leave_program_modes(bool leave_screen) {
  title_off();
  out += caps.sgr0;
  out += caps.cnorm;
  if (leave_screen) out += caps.rmcup;
  flush();
  ::tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
  forget_terminal();
}

void TerminalConsole::State::enter_program_modes(bool enter_screen) {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &program_modes);
  if (enter_screen) out += caps.smcup;
  flush();
  forget_terminal();
}

// A terminal without an alternate screen keeps the program's last screen: the shell's prompt
// goes on the line under what it shows, not into it where the cursor stood.
void TerminalConsole::State::leave_below_screen() {
  if (!shown_valid) return;
  int last = -1;
  for (int i = 0; i < kRows * kColumns; ++i) {
    const std::uint32_t value = shown[i];
    const bool blank = (value & kPictureCell) == 0 && (value & 0x7000) == 0 &&
                       ((value & 0xFF) == ' ' || (value & 0xFF) == 0 || (value & 0xFF) == 0xFF);
    if (!blank) last = i / kColumns;
  }
  out += caps.sgr0;
  pen.known = false;
  // In the terminal's first column, under the screen, which may stand anywhere on it.
  if (last + 1 + origin_row < rows) {
    move_to(last + 1, -origin_column);
  } else {
    move_to(rows - 1 - origin_row, -origin_column);
    out += "\r\n";
  }
}

void TerminalConsole::State::restore() {
  if (!open || restored) return;
  if (!terminal_gone()) {
    if (!screen_held && caps.rmcup.empty()) leave_below_screen();
    leave_program_modes(!screen_held);
  }
  restored = true;
  terminal::disarm_crash_reset();
  signals.restore();
}

// Leaving the terminal takes the program's screen with it; what it wrote as console output (a
// fatal error's message) is said again in the user's shell.
void TerminalConsole::State::say_console_text() {
  if (console_text.find_first_not_of(" \r\n") == std::string::npos) return;
  std::string text;
  for (const char ch : console_text)
    if (ch != '\r')
      append_utf8(text, ch == '\n' ? U'\n' : cp437_to_unicode(static_cast<std::uint8_t>(ch)));
  std::fflush(stdout);
  terminal::write_all(STDOUT_FILENO, text);
}

namespace terminal {

const char* screen_held_variable() { return kScreenHeld; }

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
