// The introduction's pages: the help file loaded once, a framed page window in the middle of the
// screen, and the keys that turn the pages.
#include <cstdio>
#include <memory>

#include "course/help_viewer.h"
#include "intro/intro.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "winlib/buffer.h"
#include "winlib/window.h"

namespace intro {

namespace {

// The help window: write_section writes the pages into it.
constexpr int kPageWindow = course::kIntroPagePlace.number;

void show_page(const course::MenuHelpText& text, const Pages& pages, int page) {
  course::write_section(course::help_lines(text), pages.section[page]);
  char counter[32];
  std::snprintf(counter, sizeof counter, "Page %d of %d", page + 1, pages.count);
  winlib::window_xy(0, 1, 60);
  winlib::window_puts(0, counter, 7);
}

}  // namespace

Pages find_pages(const course::MenuHelpText& text) {
  Pages pages;
  for (int s = 0; s < kMaxPages; ++s) {
    const course::HelpSection range = course::find_section(course::help_lines(text), s);
    if (range.first >= 1 && range.first < course::MenuHelpText::kLines && range.last >= range.first)
      pages.section[pages.count++] = s;
  }
  return pages;
}

void intro_main() {
  using namespace winlib;
  reset_library();
  start_screen();
  const std::unique_ptr<course::MenuHelpText> text = winlib::take_buffer<course::MenuHelpText>();
  course::load_help(*text, kHelpFile);
  const Pages pages = find_pages(*text);

  clear_screen();
  set_cursor(0, 0);
  make_window(0, kTitle, 0, 0, 24, 78, 1);
  const course::WindowPlace& p = course::kIntroPagePlace;
  make_window(p.number, p.title, p.top, p.left, p.bottom, p.right, p.framed);
  window_open(0, FRAME_SINGLE);
  window_clear(0);
  window_open(kPageWindow, FRAME_SINGLE);
  int page = 0;
  if (pages.count > 0) show_page(*text, pages, page);
  for (;;) {
    const std::uint16_t k = window_getche(0);
    int next = page;
    if (platform::is_char_key(k, platform::kKeyEsc)) break;
    // Space reads on: past the last page that is back to the menu.
    if (platform::is_char_key(k, platform::kKeySpace) && page + 1 >= pages.count) break;
    if (platform::is_char_key(k, platform::kKeySpace) || k == platform::kKeyPgDn) ++next;
    if (k == platform::kKeyPgUp) --next;
    if (next >= 0 && next < pages.count && next != page) {
      page = next;
      show_page(*text, pages, page);
    }
  }
  window_close(kPageWindow, 1);
  window_close(0, 1);
  clear_screen();
  platform::exit_program(RESULT_EXIT);
}

}  // namespace intro
