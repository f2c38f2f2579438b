// The test question screen: one question beside its passage, and the answer loop that moves the
// "X" over SKIP and the four choices while the clock runs.
#include "course/course_files.h"
#include "course/passage_viewer.h"
#include "course/question_screen.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "testmode/test_mode.h"
#include "winlib/choice.h"
#include "winlib/window.h"

namespace testmode {
namespace {

constexpr const char* kKeySets[2] = {"sabcd", "sfghj"};
constexpr const char* kLetterRows[2] = {" SKIP   A     B     C     D",
                                        " SKIP   F     G     H     J"};

// Ends with the box taken (0 SKIP, 1..4 the choices), RESULT_PREVIOUS or RESULT_EXIT; when the time
// runs out the marker stays in its box.
int answer_loop(int start_code, const char* key_set, const course::HelpText& help,
                const course::PassageText& passage) {
  using namespace winlib;
  const ChoiceRow boxes = {key_set, 5, platform::kKeyLeft, platform::kKeyRight};
  const ChoiceCalls calls = {
      .mark =
          [](int box, bool shown) {
            window_xy(0, 22, state.box_column[box]);
            window_putchar(0, shown ? 'X' : ' ', shown ? 3 : 7);
          },
      .read_key = []() -> int {
        // With the clock hidden nothing changes on screen before the deadline: sleep until then.
        while (!(state.clock_shown == 1 ? platform::key_waiting()
                                        : platform::key_waiting_until(state.deadline + 1)))
          if (clock_step()) return RESULT_EXIT;
        return get_key();
      },
      .other_key = [&help, &passage](std::uint16_t key) -> std::optional<int> {
        if (platform::is_char_key(key, platform::kKeyEsc)) return RESULT_EXIT;
        if (platform::char_of(key) != 0) return std::nullopt;
        if (course::serve_help_and_passage_key(key, help, passage)) return std::nullopt;
        switch (key) {
          case platform::kKeyF3: return RESULT_PREVIOUS;
          case platform::kKeyF7: toggle_clock(); break;
          case platform::kKeyF8: show_status(); break;
          default: break;
        }
        return std::nullopt;
      },
  };
  return choose(boxes, start_code >= 1 && start_code <= 4 ? start_code : 0, calls);
}

}  // namespace

int show_question(const course::QuestionBank& bank, int record_line, const course::HelpText& help,
                  course::PassageText& passage) {
  const course::QuestionHeader header = course::read_header(bank, record_line);
  course::follow_passage(header.passage_number, header.question_number, passage);
  course::follow_mark(header.question_number, passage);
  course::write_question_rows(header.question_number, course::NumberFormat::kTest, state.score);
  course::write_question_text(bank, record_line, header.text_lines);

  const int letter_set = header.letter_set == 1 ? 1 : 0;
  winlib::window_xy(0, course::kAnswerLettersRow, 0);
  winlib::window_puts(0, kLetterRows[letter_set], 7);

  const int current = course::answer_for(state.score, header.question_number);
  int result = answer_loop(current, kKeySets[letter_set], help, passage);
  if (result == 0) result = course::ANSWER_SKIPPED;
  if (result > 0 && header.question_number >= 1 && header.question_number <= course::kAnswers) {
    state.score.answers[header.question_number - 1] = static_cast<std::int16_t>(result);
    // Saved as soon as the next question is on screen, before the program waits again: the
    // save's disk syncs do not hold up the screen, and a crash or a lost terminal costs at most
    // the question being worked.
    platform::after_presenting(save_scores);
  }
  return result;
}

}  // namespace testmode
