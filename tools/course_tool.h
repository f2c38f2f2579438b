// orq_course, the course author's tool: checks a folder of course files for everything the
// programs rely on, and builds one from the readable source format.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace course_tool {

struct Problem {
  std::string file;  // the path as it was named to the tool
  int line = 0;      // 0: the file as a whole
  std::string message;
};
using Problems = std::vector<Problem>;

// "file:line: message", or "file: message" for the file as a whole.
std::string format_problem(const Problem& problem);

Problems check_course(const std::filesystem::path& dir);

// Compiles the source folder into the course files in out, then checks them. Writes nothing when
// the source has problems.
Problems build_course(const std::filesystem::path& source, const std::filesystem::path& out);

// The command line: "check DIR" or "build SRC OUT". Problems go to out, usage errors to err.
// Returns the exit status: 0 clean, 1 problems, 2 usage.
int run_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace course_tool
