// The score record of se_orq.dat: the student's name, the time left, which mode is in progress or
// completed, and one answer code per question; the file's text read into it and made from it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "course/format/course_format.h"

namespace course {

inline constexpr const char* kScoreFileName = "se_orq.dat";

inline constexpr int STATUS_NONE = 0;
inline constexpr int STATUS_TEST_IN_PROGRESS = 1;
inline constexpr int STATUS_TEST_COMPLETED = 4;
inline constexpr int STATUS_TUTORIAL_IN_PROGRESS = 5;
inline constexpr int STATUS_TUTORIAL_COMPLETED = 8;

// What a mode_status means, in the words the menu shows and the class report lists. No program
// writes 2, 3, 6 or 7; those, and any other value a damaged file may hold, read as one blank.
const char* mode_status_text(int mode_status);

// The statuses that a program writes: STATUS_NONE, STATUS_TEST_IN_PROGRESS,
// STATUS_TEST_COMPLETED, STATUS_TUTORIAL_IN_PROGRESS and STATUS_TUTORIAL_COMPLETED.
bool is_written_status(int mode_status);

inline constexpr int ANSWER_NONE = 0;
inline constexpr int ANSWER_SKIPPED = 9;
// The codes that a program writes for a question: ANSWER_NONE, a choice, ANSWER_SKIPPED.
bool is_answer_code(int code);

inline constexpr int kAnswers = kQuestions;  // one code per question
inline constexpr int kTutorialAnswers = 85;
inline constexpr int kNameBytes = 24;
inline constexpr int kNameChars = 22;
inline constexpr int kClearedTime = 2700;
inline constexpr int kClearedReserved = 99;
// The most seconds the clock's display holds (99:59): a time_left read from the file is kept in
// 0 .. kTimeLeftMax, so that a damaged file can neither widen the display nor expire the test.
inline constexpr int kTimeLeftMax = 5999;

struct ScoreRecord {
  std::array<char, kNameBytes> student_name{};  // the name line with its newline, NUL-terminated
  std::int16_t time_left = 0;
  std::int16_t mode_status = 0;
  std::int16_t reserved_code = 0;
  // Score & Analysis keeps line 3 apart from line 2; no program uses it further.
  std::int16_t time_left_again = 0;
  std::array<std::int16_t, kTutorialAnswers> answers{};  // 75 used; 85 in Tutorial Mode
};

// Which program reads: decides which fields are kept and how many answers.
enum class ScoreReader {
  kMenu,         // name and mode_status; no answers
  kTestMode,     // everything, 75 answers
  kAnalysis,     // name, line 2 in time_left, line 3 in time_left_again, 75 answers
  kTutorial,     // everything, 85 answers
  kExplanation,  // name and 75 answers
};

// How many questions the bank of passage 1..5 holds (1..15). Asked only about a passage with an
// open question past its first, since every bank holds its first record.
using BankQuestions = std::function<int(int passage)>;
// Every bank whole: 15 questions each.
int whole_bank(int passage);

// The one rule for "completed": every question that the course holds has a code other than 0
// (answered or skipped). A short last passage leaves the codes past its end at 0.
bool course_completed(const ScoreRecord& record, const BankQuestions& questions_in);

// Which program writes: decides mode_status and how many answer digits.
enum class ScoreWriter {
  kTestMode,  // 1, or 4 when the course is completed or the time expired; 75 digits
  kTutorial,  // 5, or 8 when the course is completed; 85 digits
  kClear,     // 0; 75 digits
};

// The file's text read into the record as the reader keeps it. Fields the reader does not keep,
// and answers the text has no character for, keep their values.
void parse_scores(std::string_view text, ScoreRecord& record, ScoreReader reader);
int status_for(const ScoreRecord& record, ScoreWriter writer, bool time_expired,
               const BankQuestions& questions_in = whole_bank);
// Whether the programs read the text at all: an empty file stops every reader with an error.
bool score_file_readable(std::string_view text);

// What sets a score file's text apart from the files the programs write, worst first.
enum class ScoreFault {
  kUnreadable,  // the programs stop with an error on it
  kLayout,      // not the six lines that a writer leaves: not a score file that a program wrote
  kField,       // a field that no program writes; the programs read the file all the same, as
                // parse_scores says (Score & Analysis scores it)
};
struct ScoreFileProblem {
  int line;  // 0: the file as a whole
  ScoreFault fault;
  std::string message;
};
// Every difference of the text (as a TextFile reads it), in the order of the file's lines. Empty
// for a file that a program wrote.
std::vector<ScoreFileProblem> score_file_problems(std::string_view text);

// The file's text for the record.
std::string format_scores(const ScoreRecord& record, ScoreWriter writer);
// The record Clear Score File writes: the name (cut at 22 characters) and a newline, 2700, 0, 99
// and no answers.
ScoreRecord cleared_record(std::string_view name);

}  // namespace course
