// The menu loop and the launcher: read the score file, show the state of the work and the options
// it opens, let the student choose, and run the chosen program as a child until it ends.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "course/help_viewer.h"
#include "menu/menu.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "winlib/buffer.h"
#include "winlib/choice.h"
#include "winlib/window.h"

namespace menu {

const std::array<Option, kOptionCount> options = {{
    {'a', " ** A.  Introduction", "intro.exe"},
    {'b', " ** B.  Test Mode", "orq_e.exe"},
    {'c', " ** C.  Explanation Mode", "orq_ex.exe"},
    {'d', " ** D.  Tutorial Mode", "orq_et.exe"},
    {'e', " ** E.  Score & Analysis", "orq_es.exe"},
    {'f', " ** F.  Enter Name \\ Clear Score File", "oe_set.exe"},
}};

namespace {

constexpr int kNoticeWindow = 9;
constexpr int kSelectRow = 20;
constexpr int kMarkColumn = 24;

// Indexed by mode_status 0..8. No program writes 2, 3, 6 or 7; those, and anything else a damaged
// file may hold, leave only the introduction and a fresh start open.
const std::array<MenuState, 9> state_table = {{
    {{0, 1, 3, 5}, 4, "abdf"},
    {{0, 1, 5}, 3, "abf"},
    {{0, 5}, 2, "af"},
    {{0, 5}, 2, "af"},
    {{0, 2, 4, 5}, 4, "acef"},
    {{0, 3, 5}, 3, "adf"},
    {{0, 5}, 2, "af"},
    {{0, 5}, 2, "af"},
    {{0, 2, 4, 5}, 4, "acef"},
}};

course::ScoreRecord menu_record;

// A child's name as the course knows it, without the ".exe" it had on DOS.
std::string program_name(const char* program) {
  std::string name = program;
  const std::string suffix = ".exe";
  if (name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  return name;
}

// A child that cannot be started: the system's reason, 25 times, and the menu does not come back.
// A last line says which program was missing and where it was looked for, for whoever must mend
// the install.
[[noreturn]] void child_failed(int error, const char* program) {
  winlib::clear_screen();
  const std::string line = std::string(std::strerror(error)) + "\n";
  for (int i = 0; i < 25; ++i) platform::console_write(line);
  platform::console_write("orq_menu could not start " + program_name(program) + " from " +
                          platform::program_folder() + "\n");
  platform::exit_program(kChildFailed);
}

// A child that stopped on a fatal error: its message in a notice until Space, since the menu's
// screen would otherwise wipe it before anyone could read it. The message is the error line and,
// for an error about a file, the line that names the file.
void show_child_error(const char* program, const std::string& left) {
  using namespace winlib;
  constexpr int kMessageRows = 2;
  constexpr std::size_t kMessageWidth = 70;  // from column 2 to the frame
  std::array<std::string, kMessageRows> lines;
  std::size_t from = 0;
  for (std::string& line : lines) {
    if (from > left.size()) break;
    const std::size_t end = std::min(left.find('\n', from), left.size());
    line = left.substr(from, std::min(end - from, kMessageWidth));
    from = end + 1;
    for (char& ch : line)
      if (static_cast<unsigned char>(ch) < 32) ch = ' ';
  }
  if (lines[0].empty() && lines[1].empty()) lines[0] = "(it left no message)";
  clear_screen();
  make_window(kNoticeWindow, "", 8, 3, 16, 76, 1);
  window_open(kNoticeWindow, FRAME_SINGLE);
  window_xy(kNoticeWindow, 1, 2);
  window_puts_plain(kNoticeWindow, (program_name(program) + " stopped with an error:").c_str(), 7);
  for (int i = 0; i < kMessageRows; ++i) {
    window_xy(kNoticeWindow, 3 + i, 2);
    window_puts_plain(kNoticeWindow, lines[i].c_str(), 12);
  }
  window_xy(kNoticeWindow, 6, 2);
  window_puts(kNoticeWindow, "<SPACE BAR> CONTINUE", 7);
  wait_for_keys({platform::kKeySpace}, kNoticeWindow);
  window_close(kNoticeWindow, 1);
}

}  // namespace

const MenuState& menu_state(int mode_status) {
  if (mode_status < 0 || mode_status >= static_cast<int>(state_table.size())) return state_table[2];
  return state_table[mode_status];
}

std::string child_path(const char* program) {
  const std::string folder = platform::program_folder();
  if (folder.empty())
    winlib::fatal_error(
        winlib::ERR_OPEN, "PROGRAM_FOLDER",
        "The folder of the course programs (the folder of orq_menu) cannot be found.");
  return folder + program_name(program);
}

void read_menu_scores(course::ScoreRecord& record) {
  course::read_scores(record, course::ScoreReader::kMenu);
}

void draw_menu(const course::ScoreRecord& record, const MenuState& state) {
  using namespace winlib;
  clear_screen();
  set_cursor(0, 0);
  make_window(0, kMenuTitle, 0, 0, 24, 78, 1);
  window_open(0, FRAME_SINGLE);
  window_clear(0);
  window_xy(0, 1, 0);
  window_puts(0, "STATUS:  ", 7);
  window_xy(0, 1, 9);
  window_puts(0, course::mode_status_text(record.mode_status), 3);
  window_xy(0, 3, 0);
  window_puts(0, "STUDENT: ", 7);
  window_xy(0, 3, 9);
  window_puts_plain(0, record.student_name.data(), 3);  // a name is shown as it was typed
  for (int k = 0; k < kOptionCount; ++k) {
    window_xy(0, option_row(k), 22);
    window_puts(0, (std::string(options[k].text) + "\n\n").c_str(), 7);
  }
  for (int i = 0; i < state.count; ++i) {
    window_xy(0, option_row(state.open[i]), 23);
    window_puts(0, "[ ]", 7);
  }
}

int menu_select(int row, const MenuState& state, const course::MenuHelpText& help) {
  using namespace winlib;
  window_xy(0, row + 1, 0);
  window_puts(0, (std::string(30, ' ') + "\n").c_str(), 7);
  window_puts(0, " <ESC> EXIT :  <F1> HELP      \n", 7);
  const ChoiceRow options_row = {state.letters, state.count, platform::kKeyUp, platform::kKeyDown};
  const ChoiceCalls calls = {
      .mark =
          [&state](int sel, bool shown) {
            window_xy(0, option_row(state.open[sel]), kMarkColumn);
            window_puts(0, shown ? "X" : " ", shown ? 3 : 7);
          },
      .read_key = [] { return static_cast<int>(window_getche(0)); },
      .other_key = [&help](std::uint16_t k) -> std::optional<int> {
        if (platform::is_char_key(k, platform::kKeyEsc)) return RESULT_EXIT;
        if (k == platform::kKeyF1)
          course::show_help_section(course::help_lines(help), 0, FRAME_SINGLE);
        return std::nullopt;
      },
  };
  return choose(options_row, 0, calls);
}

void orq_menu_main() {
  using namespace winlib;
  reset_library();
  menu_record = course::ScoreRecord{};
  set_cursor_shape(0, 0);
  const bool logo = probe_logo_mode();
  start_screen();
  const std::unique_ptr<course::MenuHelpText> help = winlib::take_buffer<course::MenuHelpText>();
  course::load_help(*help, course::kMenuHelpFile);
  const course::WindowPlace& h = course::kMenuHelpPlace;
  make_window(h.number, h.title, h.top, h.left, h.bottom, h.right, h.framed);
  if (logo) show_logo();
  title_screen();

  for (;;) {
    read_menu_scores(menu_record);
    const MenuState& state = menu_state(menu_record.mode_status);
    draw_menu(menu_record, state);
    const int choice = menu_select(kSelectRow, state, *help);
    if (choice == RESULT_EXIT) {
      window_close(0, 1);
      clear_screen();
      platform::exit_program(RESULT_EXIT);
    }
    const int option = state.open[choice];
    window_close(0, 1);
    const char* program = options[option].program;
    const platform::ChildResult result = platform::run_child(child_path(program));
    // Keys typed while the child ran were meant for it (a name typed on past its end, say).
    platform::drop_typed_keys();
    if (!result.started) child_failed(result.error, program);
    if (result.status == kChildFailed) show_child_error(program, result.error_message);
  }
}

}  // namespace menu
