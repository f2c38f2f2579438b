// Reading and writing the score file: the reader takes the file's text in text mode, and the
// writer hands the whole record to the platform, which replaces the file in one step.
#include "course/score_file.h"

#include <string>

#include "course/course_files.h"
#include "platform/file_store.h"
#include "winlib/window.h"

namespace course {

namespace {
// Nothing past the 85th answer matters, so a larger file is not read further.
constexpr int kReadLimit = 4096;
}  // namespace

void read_scores(ScoreRecord& record, ScoreReader reader) {
  const std::string foreign = platform::foreign_link(kScoreFileName);
  if (!foreign.empty()) winlib::fatal_error(winlib::ERR_OPEN, "READ_SCORES", foreign.c_str());
  const std::string text = read_file_text(kScoreFileName, kReadLimit, "READ_SCORES");
  if (!score_file_readable(text))
    winlib::fatal_file_error(winlib::ERR_IO, "READ_SCORES", kScoreFileName);
  parse_scores(text, record, reader);
}

void write_scores(ScoreRecord& record, ScoreWriter writer, bool time_expired,
                  const BankQuestions& questions_in) {
  record.mode_status =
      static_cast<std::int16_t>(status_for(record, writer, time_expired, questions_in));
  store_scores(record, writer);
}

void store_scores(const ScoreRecord& record, ScoreWriter writer) {
  std::string why;
  switch (platform::replace_file(kScoreFileName, format_scores(record, writer),
                                 platform::ReplaceMode::kFollowOwnLinks, &why)) {
    case platform::StoreResult::kStored: return;
    case platform::StoreResult::kCannotCreate:
      winlib::fatal_error(winlib::ERR_OPEN, "WRITE_SCORES", why.empty() ? nullptr : why.c_str());
    case platform::StoreResult::kWriteFailed: break;
  }
  winlib::fatal_error(winlib::ERR_IO, "WRITE_SCORES");
}

}  // namespace course
