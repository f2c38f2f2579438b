// The command line of the class report: the course, the students' folders and where the files go.
// The output folder is settled first, once, and every folder named is checked against it, so that
// the report is never written into a student's folder or the course folder (which the launcher
// copies into every student's).
#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <ostream>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "course/format/score_record.h"
#include "report/class_report.h"
#include "report/report_folder.h"
#include "report/report_output.h"
#include "tools/course_tool.h"

namespace class_report {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: orq_class_report COURSE FOLDER... [-o OUT] [--title TEXT]\n"
    "                        [--include-unfinished]\n"
    "       orq_class_report --help | --version\n";
constexpr const char* kHelp =
    "Reads the score file of each student FOLDER against the item table and question\n"
    "banks of the course folder COURSE, and writes into OUT (by default the current\n"
    "folder):\n"
    "  students.csv       one row per student: mode, counts, percent, time used, per\n"
    "                     group and topic\n"
    "  responses.csv      one row per student, the letter chosen for each question\n"
    "                     (S skipped, - unanswered)\n"
    "  items.csv          per question: the share and mean score of each response,\n"
    "                     facility, discrimination, upper-lower index, flags\n"
    "  topics.csv         the class per topic\n"
    "  distribution.csv   the number of attempts with each score\n"
    "  tutorial.csv       Tutorial Mode's first tries, per question\n"
    "  class_report.html  the whole-test figures, the tables, charts and a student x\n"
    "                     question grid, on one page that prints on A4\n"
    "The figures count completed tests only; every student is listed with their mode.\n"
    "\n"
    "  -o OUT                the folder of the report; never the course folder or a\n"
    "                        student's, and a link in it is never written through\n"
    "  --title TEXT          the class's title, for the page's heading\n"
    "  --include-unfinished  count tests in progress as well\n"
    "  --help, --version     this text; the version\n"
    "\n"
    "A folder whose score file is missing or broken, or that worked another course,\n"
    "is listed as FOLDER: MESSAGE and left out. A folder named twice is counted once;\n"
    "the report's own folder among the FOLDERs is skipped. Nothing is written into a\n"
    "student folder, and a score file is read only inside its student's folder.\n"
    "\n"
    "Exit status: 0 every folder read, 1 some folder not read or the course\n"
    "unreadable, 2 a usage error.\n";

using course_tool::escaped;

int usage_error(std::ostream& err, const std::string& why) {
  err << "orq_class_report: " << escaped(why) << "\n" << kUsage;
  return 2;
}

using FolderId = std::pair<dev_t, ino_t>;
FolderId id_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }
struct FolderIdHash {
  std::size_t operator()(const FolderId& id) const {
    return std::hash<ino_t>()(id.second) * 31 + std::hash<dev_t>()(id.first);
  }
};

// The output folder and every folder above it that exists, as the disk stands: a folder named
// among them would hold the report.
struct OutputPlace {
  fs::path path;  // canonical
  std::set<FolderId> chain;
  std::optional<FolderId> self;  // the output folder itself, when it exists already
};

std::optional<OutputPlace> output_place(const std::string& out_dir) {
  std::error_code ec;
  OutputPlace place;
  place.path = fs::weakly_canonical(fs::absolute(out_dir, ec), ec);
  if (ec) return std::nullopt;
  fs::path prefix;
  for (const fs::path& part : place.path) {
    prefix /= part;
    struct stat st {};
    if (::stat(prefix.c_str(), &st) != 0) break;
    place.chain.insert(id_of(st));
    if (prefix == place.path) place.self = id_of(st);
  }
  return place;
}

// Today's date, for the page.
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  if (::localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace

int run_report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return run_report(args, out, err, today());
}

int run_report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::string& made) {
  if (args.size() == 1 && args[0] == "--help") {
    out << kUsage << "\n" << kHelp;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "orq_class_report " << ORQ_VERSION << "\n";
    return 0;
  }
  // Pointers into args: a class of thousands is named once, not copied.
  std::vector<const std::string*> operands;
  std::string out_dir = ".";
  ClassReport report;
  report.options.made = made;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "--title") {
      if (i + 1 == args.size()) return usage_error(err, args[i] + " needs a value");
      (args[i] == "-o" ? out_dir : report.options.title) = args[i + 1];
      ++i;
    } else if (args[i] == "--include-unfinished") {
      report.options.include_unfinished = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return usage_error(err, "unknown option " + args[i]);
    } else {
      operands.push_back(&args[i]);
    }
  }
  if (operands.size() < 2)
    return usage_error(err, "a course folder and student folders are needed");
  const std::optional<OutputPlace> place = output_place(out_dir);
  if (!place) return usage_error(err, "the folder " + out_dir + " cannot be used for the report");

  {
    struct stat st {};
    if (::stat(operands[0]->c_str(), &st) == 0 && place->chain.count(id_of(st)) != 0)
      return usage_error(err, "the report would be written into the course folder " + *operands[0] +
                                  ", which every student's folder copies");
  }
  if (const std::optional<std::string> why = load_course(report, *operands[0])) {
    out << escaped(*why) << "\n";
    return 1;
  }
  // A folder named twice (or by two paths, through a link) is one student: counted once.
  std::unordered_map<FolderId, std::size_t, FolderIdHash> seen;
  seen.reserve(operands.size());
  report.students.reserve(operands.size());
  report.folders.reserve(operands.size());
  for (std::size_t i = 1; i < operands.size(); ++i) {
    const std::string& name = *operands[i];
    const Folder folder(name, Links::kStayInside);
    if (!folder.is_open()) {
      report.errors.push_back({name, folder.error()});
      continue;
    }
    const FolderId id = id_of(folder.status());
    if (place->chain.count(id) != 0) {
      // A report folder beside the students' is matched by the same pattern as theirs.
      if (id == place->self && !folder.holds(course::kScoreFileName)) {
        err << "orq_class_report: " << escaped(name) << ": the report's own folder; skipped\n";
        continue;
      }
      return usage_error(err, "the report would be written into the student folder " + name);
    }
    const auto [first, fresh] = seen.try_emplace(id, i);
    if (!fresh) {
      err << "orq_class_report: " << escaped(name) << ": the same folder as "
          << escaped(*operands[first->second]) << "; counted once\n";
      continue;
    }
    add_student(report, name, folder);
  }
  for (const std::string& note : report.notes) out << escaped(note) << "\n";
  for (const FolderNote& e : report.errors)
    out << escaped(e.folder) << ": " << escaped(e.message) << "\n";
  for (const FolderNote& w : report.warnings)
    out << escaped(w.folder) << ": " << escaped(w.message) << "\n";

  const OutputFolder folder(place->path);
  if (!folder.is_open()) {
    out << escaped(place->path.string()) << ": the report's folder cannot be made or opened\n";
    return 1;
  }
  // The folder's path may have been swapped for a link since it was checked.
  if (seen.count(id_of(folder.status())) != 0) {
    out << escaped(place->path.string()) << ": now a student's folder; nothing written\n";
    return 1;
  }
  using Maker = void (*)(const ClassReport&, Sink&);
  const std::pair<const char*, Maker> files[] = {
      {"students.csv", write_students_csv},
      {"responses.csv", write_responses_csv},
      {"items.csv", write_items_csv},
      {"topics.csv", write_topics_csv},
      {"distribution.csv", write_distribution_csv},
      {"tutorial.csv", write_tutorial_csv},
      {"class_report.html", write_report_html},
  };
  // Every name is checked before any file is written, so a refusal leaves the old report whole.
  bool refused = false;
  for (const auto& [name, make] : files)
    if (const std::string why = folder.refusal(name); !why.empty()) {
      out << escaped((place->path / name).string()) << ": " << why << "\n";
      refused = true;
    }
  if (refused) return 1;
  for (const auto& [name, make] : files) {
    OutputFile file(folder, name);
    if (file.is_open()) make(report, file);
    if (!file.commit()) {
      out << escaped((place->path / name).string()) << ": cannot be written\n";
      return 1;
    }
  }
  folder.sync();
  return report.errors.empty() ? 0 : 1;
}

}  // namespace class_report
