// The command line of orq_course: its verbs, --help and --version, and the exit status.
#include <ostream>
#include <sstream>

#include "tools/course_tool.h"

namespace course_tool {

namespace {

constexpr const char* kUsage =
    "usage: orq_course check DIR\n"
    "       orq_course build [--fresh-score] SRC OUT\n"
    "       orq_course --help | --version\n";

constexpr const char* kHelp =
    "Checks a folder of course files, or builds one from the course source.\n"
    "\n"
    "  check DIR      report every problem of the course files in DIR that the\n"
    "                 programs would meet, one line each as FILE:LINE: MESSAGE\n"
    "  build SRC OUT  compile the course source in SRC into the course files in\n"
    "                 OUT, then check them; a score file already in OUT is kept\n"
    "  --fresh-score  (build) write a blank score file over the one in OUT\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 no problems, 1 problems found, 2 a usage error.\n";

// Returns the exit status so that a caller can report and leave in one statement. `why` may carry
// an argument as typed, so it is escaped before it reaches the terminal.
int usage_error(std::ostream& err, const std::string& why) {
  err << "orq_course: " << escaped(why) << "\n" << kUsage;
  return 2;
}

}  // namespace

int run_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Matches only when it stands alone: "--help check" goes on to the verb handling and ends as an
  // unknown command, with status 2.
  if (args.size() == 1 && args[0] == "--help") {
    out << kUsage << "\n" << kHelp;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "orq_course " << ORQ_VERSION << "\n";
    return 0;
  }
  if (args.empty()) return usage_error(err, "no command given");

  const std::string& verb = args[0];
  std::vector<std::string> operands;
  bool fresh_score = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // The option is taken anywhere after "build", before or between the folders. After "check" it
    // falls to the next branch and is refused as unknown. A lone "-" is too short to be an option
    // and counts as an operand.
    if (args[i] == "--fresh-score" && verb == "build")
      fresh_score = true;
    else if (args[i].size() > 1 && args[i][0] == '-')
      return usage_error(err, "unknown option " + args[i]);
    else
      operands.push_back(args[i]);
  }
  Problems problems;
  std::ostringstream notes;
  if (verb == "check" && operands.size() == 1) {
    problems = check_course(operands[0]);
  } else if (verb == "build" && operands.size() == 2) {
    problems = build_course(operands[0], operands[1], {fresh_score, &notes});
  } else if (verb == "check" || verb == "build") {
    // Reached only when a known verb has the wrong number of operands, since the right counts were
    // handled above.
    return usage_error(err, verb + " takes " + (verb == "check" ? "one folder" : "two folders"));
  } else {
    return usage_error(err, "unknown command " + verb);
  }
  // The build's notes are held back until it returns, then come before the problems. They are
  // printed whether or not there are problems, and do not alter the exit status.
  out << notes.str();
  for (const Problem& p : problems) out << format_problem(p) << "\n";
  return problems.empty() ? 0 : 1;
}

}  // namespace course_tool
