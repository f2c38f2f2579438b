// The course tool's check over the sample course with one file replaced by the input (the first
// byte picks which), and the problems it reports formatted as the tool prints them.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz_support.h"
#include "tools/course_tool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = fuzz::scratch("check");
  fuzz::write_files(
      folder, fuzz::with_one_replaced(fuzz::built_course(), fuzz::course_names(), data, size));
  for (const course_tool::Problem& problem : course_tool::check_course(folder))
    course_tool::format_problem(problem);
  return 0;
}
