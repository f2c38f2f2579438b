// The course loaders over any bytes: the question bank as Test and Tutorial Mode and as
// Explanation Mode load it (with every record's header and blocks), the passage file, the help
// files and the item table. The first byte picks which loader reads the rest.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "course/course_files.h"
#include "course/format/item_table.h"
#include "course/format/tables.h"
#include "course/help_viewer.h"
#include "fuzz_support.h"
#include "platform/headless_console.h"
#include "winlib/window.h"

namespace {

void load(int which) {
  switch (which % 5) {
    case 0:
    case 1: {
      static course::QuestionBank bank;
      course::read_question_bank(
          bank, "input",
          which % 5 == 0 ? course::BankLoader::kPlain : course::BankLoader::kExplanation);
      for (const int start : course::question_start) {
        const course::QuestionHeader header = course::read_header(bank, start);
        course::record_blocks(header, start);
      }
      break;
    }
    case 2: {
      static course::PassageText passage;
      course::read_passage(passage, "input");
      course::passage_line_count(passage);
      break;
    }
    case 3: {
      static course::HelpText help;
      course::load_help(help, "input");
      for (int section = 0; section < 12; ++section)
        course::find_section(course::help_lines(help), section);
      break;
    }
    case 4: course::parse_item_table(course::read_file_text("input", 4096, "READ_FILE")); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = fuzz::scratch("loaders");
  if (size == 0) return 0;
  std::filesystem::current_path(folder);
  std::ofstream("input", std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  platform::HeadlessConsole console;
  winlib::reset_library();
  course::reset_course_files();
  winlib::start_screen();
  platform::run_to_exit([&] {
    load(data[0]);
    platform::exit_program(0);
  });
  return 0;
}
