// The class report through its command's entry: a class of two students over the sample course,
// where the input is the first student's score file, or (first byte odd) the course's item table
// with the rest of the input, beside a student with a whole test.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "course/format/score_record.h"
#include "fuzz_support.h"
#include "tools/report/class_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path course = fuzz::scratch("report_course");
  static const fs::path ann = fuzz::scratch("report_ann");
  static const fs::path ben = fuzz::scratch("report_ben");
  static const fs::path out = fuzz::scratch("report_out");
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::Files files = fuzz::built_course();
  course::ScoreRecord whole = course::cleared_record("Ben");
  whole.answers.fill(2);
  fuzz::Files ann_files = {{"se_orq.dat", files["se_orq.dat"]}};
  if (data[0] % 2 == 0)
    ann_files["se_orq.dat"] = rest;
  else
    files["oe_orq.dat"] = rest;
  fuzz::write_files(course, files);
  fuzz::write_files(ann, ann_files);
  fuzz::write_files(ben,
                    {{"se_orq.dat", course::format_scores(whole, course::ScoreWriter::kTestMode)}});
  std::ostringstream messages, errors;
  class_report::run_report(
      {course.string(), ann.string(), ben.string(), "-o", out.string(), "--include-unfinished"},
      messages, errors, "2026-01-01");
  return 0;
}
