// The clear dialog: the explanation and the No/Yes prompt, the CLEARING notice, the name entry and
// the write of a fresh score file under the UPDATING notice.
#include <array>
#include <string>
#include <string_view>

#include "clear/clear_score.h"
#include "course/score_file.h"
#include "course/score_lock.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "winlib/choice.h"
#include "winlib/window.h"

namespace clear {

namespace {

constexpr int kNoticeWindow = 9;
constexpr int kNameWindow = 1;
constexpr int kPromptRow = 21;
constexpr std::array<int, 2> kMarkColumn = {23, 35};  // inside "No[ ]" and "Yes[ ]"

struct TextLine {
  int row;
  const char* text;
};
constexpr std::array<TextLine, 10> kExplanation = {{
    {5, "This function allows the user to clear the score file of any\n"},
    {6, "\n"},
    {7, "previously entered data.\n"},
    {8, "\n"},
    {9, "It will also reset the timer to 45 minutes.\n"},
    {10, "\n"},
    {11, "\n"},
    {12, "Enter 'Y' to clear score file and enter your name, or enter 'N'\n"},
    {13, "\n"},
    {14, "to return to the Menu without changing the score file.\n"},
}};

void show_notice(const char* text) {
  winlib::window_open(kNoticeWindow, winlib::FRAME_SINGLE);
  winlib::window_xy(kNoticeWindow, 12, 30);
  winlib::window_puts(kNoticeWindow, text, 12);
}

// The field shows exactly the characters taken: blanks from the cursor to the field's end.
void trim_field(int length) {
  const winlib::Window& w = winlib::window_table[kNameWindow];
  for (int c = w.left + 1 + length; c < w.right; ++c) winlib::screen_putchar(w.top + 1, c, ' ', 7);
  winlib::window_xy(kNameWindow, 0, length);
}

}  // namespace

int ask_clear() {
  using namespace winlib;
  const ChoiceRow no_yes = {"ny", 2, platform::kKeyLeft, platform::kKeyRight};
  const ChoiceCalls calls = {
      .mark =
          [](int sel, bool shown) {
            window_xy(0, kPromptRow, kMarkColumn[sel]);
            window_puts(0, shown ? "X" : " ", shown ? 3 : 7);
          },
      .read_key = [] { return static_cast<int>(window_getche(0)); },
      .other_key = [](std::uint16_t) -> std::optional<int> { return std::nullopt; },
  };
  return choose(no_yes, 0, calls);
}

Name take_name() {
  Name name;
  for (;;) {
    const std::uint16_t key = winlib::window_getchx(kNameWindow);
    const int ch = platform::char_of(key);
    if (platform::is_char_key(key, platform::kKeyEnter)) break;
    if (platform::is_char_key(key, platform::kKeyEsc)) platform::exit_program(RESULT_EXIT);
    // "@" would switch every later display of the name to highlight, as "{" and "}" would (those
    // two lie above "z" already).
    // A full name waits for Enter, Backspace or Esc: ending it at the 22nd character would hand
    // the rest of a long name, typed on, to the menu as its options.
    if (ch >= 32 && ch <= 122 && ch != '@' && name.length < course::kNameChars) {
      name.text[name.length++] = static_cast<char>(ch);
      continue;
    }
    // Backspace takes back the last character; a key the name cannot hold (a character past the
    // 22nd included) takes nothing back. The window has already blanked or echoed, so the field is
    // redrawn to show what was taken.
    if (platform::is_char_key(key, platform::kKeyBackspace) && name.length > 0) --name.length;
    trim_field(name.length);
  }
  name.text[name.length] = '\0';
  return name;
}

void oe_set_main() {
  using namespace winlib;
  reset_library();
  start_screen();
  // Held until the program ends: a record cleared under a running test would come back.
  course::take_score_lock();
  for (;;) {
    clear_screen();
    set_cursor(0, 0);
    make_window(0, kTitle, 0, 0, 24, 78, 1);
    make_window(kNoticeWindow, "", 1, 1, 23, 77, 0);
    make_window(kNameWindow, "", 21, 37, 23, 60, 0);
    window_open(0, FRAME_SINGLE);
    for (const TextLine& line : kExplanation) {
      window_xy(0, line.row, 8);
      window_puts(0, line.text, 3);
    }
    window_xy(0, kPromptRow, 0);
    window_puts(0, " Clear score file : No[ ]  or  Yes[ ] ", 7);
    if (ask_clear() == 0) platform::exit_program(RESULT_EXIT);

    window_clear(0);
    show_notice("C L E A R I N G");
    window_close(kNoticeWindow, 0);
    window_open(kNameWindow, FRAME_SINGLE);
    window_xy(0, kPromptRow, 17);
    window_puts(0, "Enter Student Name: ", 7);
    // The field's 22 places, under it, so that the limit shows before it is reached.
    window_xy(0, kPromptRow + 1, 37);
    window_puts(0, std::string(course::kNameChars, '.').c_str(), 7);
    // The cursor shows where the name goes while it is typed, and only then.
    winlib::set_cursor_shape(platform::kCursorUnderlineFirst, platform::kCursorUnderlineLast);
    const Name name = take_name();
    winlib::set_cursor_shape(0, 0);
    if (name.length == 0) {
      window_close(kNameWindow, 1);
      window_close(kNoticeWindow, 1);
      window_close(0, 1);
      continue;
    }

    window_clear(0);
    show_notice("U P D A T I N G");
    platform::present();  // over the save's disk syncs
    course::ScoreRecord record =
        course::cleared_record(std::string_view(name.text.data(), name.length));
    course::write_scores(record, course::ScoreWriter::kClear);
    platform::exit_program(RESULT_EXIT);
  }
}

}  // namespace clear
