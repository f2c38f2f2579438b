// orq_course, the course author's tool: checks a folder of course files for everything the
// programs rely on, and builds one from the readable source format.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace course_tool {

struct Problem {
  std::string file;  // the path as it was named to the tool
  int line = 0;      // 0: the file as a whole
  std::string message;
};
using Problems = std::vector<Problem>;

// "file:line: message", or "file: message" for the file as a whole; control characters (which a
// file's text or name may hold) are shown escaped, as \x1b, so that they never reach the terminal.
std::string format_problem(const Problem& problem);
std::string escaped(std::string_view text);

Problems check_course(const std::filesystem::path& dir);

struct BuildOptions {
  bool fresh_score = false;       // replace a score file that is already there
  std::ostream* notes = nullptr;  // what the build did that the author should know
};
// Compiles the source folder into the course files in out, then checks them. Writes nothing when
// the source has problems or a file in out is a link or not a regular file. A score file already
// in out is kept unless options.fresh_score; each file is replaced whole.
Problems build_course(const std::filesystem::path& source, const std::filesystem::path& out,
                      const BuildOptions& options = {});

// The command line: "check DIR", "build [--fresh-score] SRC OUT", "--help", "--version".
// Problems and notes go to out, usage errors to err. Returns the exit status: 0 clean, 1 problems,
// 2 usage.
int run_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace course_tool
