// The score file's reader: any bytes, as each program reads them, then written back as each
// writer writes them, and the checks that the course tool and the class report make.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "course/format/score_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using course::ScoreReader;
  using course::ScoreWriter;
  for (const ScoreReader reader :
       {ScoreReader::kMenu, ScoreReader::kTestMode, ScoreReader::kAnalysis, ScoreReader::kTutorial,
        ScoreReader::kExplanation}) {
    course::ScoreRecord record;
    course::parse_scores(text, record, reader);
    for (const ScoreWriter writer :
         {ScoreWriter::kTestMode, ScoreWriter::kTutorial, ScoreWriter::kClear}) {
      course::status_for(record, writer, false);
      course::format_scores(record, writer);
    }
  }
  course::score_file_readable(text);
  course::score_file_problems(text);
  return 0;
}
