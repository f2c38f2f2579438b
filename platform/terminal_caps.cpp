// Loading the terminal's description. term.h defines a macro for every capability name (lines,
// columns, bell ...), so it stays in this file.
#include "platform/terminal_caps.h"

#include <curses.h>
#include <term.h>

#include <string_view>

namespace platform::terminal {
namespace {

// The capability without its padding ($<5>, $<2/>): the terminals of today need none, and the
// bytes would be shown.
std::string without_padding(std::string_view cap) {
  std::string out;
  for (std::size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
      const auto end = cap.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += cap[i];
  }
  return out;
}

std::string string_cap(const char* name) {
  const char* cap = ::tigetstr(name);
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return {};
  return without_padding(cap);
}

std::string with_parameter(const std::string& cap, long a, long b = 0) {
  if (cap.empty()) return {};
  const char* out = ::tiparm(cap.c_str(), a, b);
  return out != nullptr ? without_padding(out) : std::string{};
}

// A direct-colour terminal (more colours than a palette holds) takes a colour number above 7 as a
// red-green-blue value, so the bright colours 8 to 15 go as the values the PC showed (each of red,
// green and blue 0x55 or 0xFF); 0 to 7 stay the terminal's own.
long direct_colour(int ansi) {
  if (ansi < 8) return ansi;
  const auto level = [ansi](int bit) { return (ansi & bit) != 0 ? 0xFFL : 0x55L; };
  return (level(1) << 16) | (level(2) << 8) | level(4);
}

}  // namespace

Capabilities load_capabilities(int fd) {
  Capabilities caps;
  int error = 0;
  if (::setupterm(nullptr, fd, &error) != OK) return caps;
  caps.cup = string_cap("cup");
  caps.known = !caps.cup.empty();
  caps.described_rows = ::tigetnum("lines");
  caps.described_columns = ::tigetnum("cols");
  caps.auto_margin = ::tigetflag("am") > 0;
  caps.wrap_glitch = ::tigetflag("xenl") > 0;
  caps.back_colour_erase = ::tigetflag("bce") > 0;
  caps.clear = string_cap("clear");
  caps.el = string_cap("el");
  caps.ech = string_cap("ech");
  caps.sgr0 = string_cap("sgr0");
  caps.bold = string_cap("bold");
  caps.underline = string_cap("smul");
  caps.reverse = string_cap("rev");
  caps.blink = string_cap("blink");
  caps.civis = string_cap("civis");
  caps.cnorm = string_cap("cnorm");
  caps.smcup = string_cap("smcup");
  caps.rmcup = string_cap("rmcup");
  if (::tigetflag("XT") > 0) {
    // xterm's own title control, which its descriptions mark only with this flag.
    caps.title_start = "\x1b]2;";
    caps.title_end = std::string(1, '\a');
    caps.title_push = "\x1b[22;2t";
    caps.title_pop = "\x1b[23;2t";
  } else if (::tigetflag("hs") > 0) {
    // A terminal that describes its status line (tmux's) takes the title there.
    caps.title_start = string_cap("tsl");
    caps.title_end = string_cap("fsl");
    if (caps.title_end.empty()) caps.title_start.clear();
  }
  const std::string setaf = string_cap("setaf");
  const std::string setab = string_cap("setab");
  const int colours = ::tigetnum("colors");
  if (!setaf.empty() && !setab.empty() && colours >= 8) {
    caps.colours = colours;
    for (int c = 0; c < 16 && c < colours; ++c) {
      const long value = colours > 256 ? direct_colour(c) : c;
      caps.foreground[c] = with_parameter(setaf, value);
      caps.background[c] = with_parameter(setab, value);
    }
  }
  return caps;
}

std::string address_of(const Capabilities& caps, int row, int column) {
  return with_parameter(caps.cup, row, column);
}

std::string with_count(const std::string& cap, int count) { return with_parameter(cap, count); }

}  // namespace platform::terminal
