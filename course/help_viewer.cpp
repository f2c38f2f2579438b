// Loading a help file, finding a section through the help_index and showing it until Space.
#include "course/help_viewer.h"

#include "course/course_files.h"
#include "platform/keys.h"
#include "winlib/window.h"

namespace course {

// Slots past the end of a short file keep their old text, so loading over a used table can leave
// lines of both files.
void load_help(HelpText& help, const char* file_name) {
  stop_unless_read(load_line_table(help, file_name), "HELP_FILE", file_name);
}
void load_help(MenuHelpText& help, const char* file_name) {
  stop_unless_read(load_line_table(help, file_name), "HELP_FILE", file_name);
}

HelpSection find_section(HelpLines help, int section) {
  if (help.size() < 2 || section < 0 || section >= kHelpSections) return {};
  // Copied because the table is read-only here; the NUL forced into the last byte ends the string
  // even if the slot is full.
  std::array<char, 75> index = help[1];
  index.back() = '\0';
  return help_section(index.data(), section);
}

void write_section(HelpLines help, int section) {
  const HelpSection s = find_section(help, section);
  winlib::window_clear(kHelpWindow);
  winlib::window_xy(kHelpWindow, 0, 0);
  for (int n = s.first; n <= s.last; ++n) {
    // The range comes from the file's own index: with 50 slots, 48 to 52 writes only 48 and 49.
    if (n < 1 || n >= static_cast<int>(help.size())) continue;
    winlib::window_puts(kHelpWindow, help[n].data(), 7);
  }
}

void show_help_section(HelpLines help, int section, int frame_style) {
  // Opened first, since write_section clears and writes a window that must already be open.
  winlib::window_open(kHelpWindow, frame_style);
  write_section(help, section);
  winlib::wait_for_keys({platform::kKeySpace}, 0);
  winlib::window_close(kHelpWindow, 0);
}

void show_help(const HelpText& help, int section) {
  show_help_section(help_lines(help), section, winlib::FRAME_REVERSE);
}

}  // namespace course
