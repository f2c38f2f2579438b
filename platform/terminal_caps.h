// The terminal's own control strings, from its terminfo description: the only use the console
// makes of the curses library.
#pragma once

#include <array>
#include <string>

namespace platform::terminal {

struct Capabilities {
  bool known = false;      // a terminal type with a description that can address the cursor
  int colours = 0;         // 0: none
  int described_rows = 0;  // the size the description gives, for when the terminal tells none
  int described_columns = 0;
  bool auto_margin = false;
  bool wrap_glitch = false;        // writing the last column leaves the cursor there (xenl)
  bool back_colour_erase = false;  // erases fill with the pen's background (bce)
  std::string cup;                 // the cursor address, with its two parameters
  std::string ech;                 // erase characters, with the count as its parameter
  std::string clear, el, sgr0, bold, underline, reverse, blink, civis, cnorm, smcup, rmcup;
  std::array<std::string, 16> foreground{}, background{};  // colours 0..15, where there are any
  // The window title: set with title_start, the text, title_end; empty where the terminal has
  // none. Terminals of the xterm family also keep a stack of titles, so that the one the user had
  // comes back (title_push before ours, title_pop after it).
  std::string title_start, title_end, title_push, title_pop;
};

// Reads the description of TERM for the terminal on fd.
Capabilities load_capabilities(int fd);
// The cursor address of row, column (from 0).
std::string address_of(const Capabilities& caps, int row, int column);
// A capability with one count as its parameter (ech).
std::string with_count(const std::string& cap, int count);

}  // namespace platform::terminal
