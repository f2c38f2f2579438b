// The course tool's build of the sample course's source with one file replaced by the input (the
// first byte picks which): the build checks the course it wrote, and every problem is formatted.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz_support.h"
#include "tools/course_tool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path source = fuzz::scratch("build_source");
  static const std::filesystem::path out = fuzz::scratch("build_out");
  fuzz::write_files(
      source, fuzz::with_one_replaced(fuzz::course_source(), fuzz::source_names(), data, size));
  fuzz::write_files(out, {});
  for (const course_tool::Problem& problem : course_tool::build_course(source, out))
    course_tool::format_problem(problem);
  return 0;
}
