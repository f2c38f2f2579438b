// The shared limits and line tests of the checker and the builder.
#include "tools/rules.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

#include "course/format/text_file.h"

namespace course_tool {

namespace {

template <typename Table>
HelpFileRule help_rule(const char* name, const course::WindowPlace& window, bool pages) {
  return {name, Table::kLines - 1, course::interior_rows(window), course::interior_columns(window),
          pages};
}

}  // namespace

// Each help file as its program loads and shows it.
const std::vector<HelpFileRule> help_file_rules = {
    help_rule<course::MenuHelpText>(course::kMenuHelpFile, course::kMenuHelpPlace, false),
    help_rule<course::HelpText>(course::kTestHelpFile, course::kHelpPlace, false),
    help_rule<course::HelpText>(course::kExplanationHelpFile, course::kHelpPlace, false),
    help_rule<course::HelpText>(course::kTutorialHelpFile, course::kHelpPlace, false),
    help_rule<course::HelpText>(course::kAnalysisHelpFile, course::kAnalysisHelpPlace, false),
    help_rule<course::MenuHelpText>(course::kIntroHelpFile, course::kIntroPagePlace, true),
};

std::optional<std::string> read_text(const std::string& path) {
  // More than any course file can hold; a larger file is reported from what was read.
  constexpr std::size_t kLimit = 1 << 20;
  return course::read_text(path.c_str(), kLimit);
}

std::optional<std::string> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // In blocks: a character at a time costs more than the rest of the picture's checks.
  std::string bytes;
  char block[16384];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<long long> parse_number(std::string_view text) {
  long long value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') return std::nullopt;  // from_chars takes no plus sign either
  const auto [end, ec] = std::from_chars(first, last, value);
  if (end != last || (ec != std::errc() && ec != std::errc::result_out_of_range))
    return std::nullopt;
  if (ec == std::errc::result_out_of_range)
    return *first == '-' ? std::numeric_limits<long long>::min()
                         : std::numeric_limits<long long>::max();
  return value;
}

int visible_width(std::string_view line) {
  int width = 0;
  for (const char c : line)
    if (c != '{' && c != '}' && c != '@') ++width;
  return width;
}

std::string width_problem(std::string_view line, int columns, bool last, const char* window) {
  const int width = visible_width(line);
  if (width > columns)
    return "line is " + std::to_string(width) + " columns wide; the " + window + " shows " +
           std::to_string(columns);
  if (width == columns && !last)
    return std::string("line fills the ") + std::to_string(columns) + " columns of the " + window +
           ", so its line end is lost and the next line with it";
  return "";
}

std::string character_problem(std::string_view line) {
  int markup = 0;
  for (const char c : line) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", u);
      return std::string("line holds the control character ") + hex;
    }
    if (c == '{') markup = 1;
    if (c == '@') markup = 2;
    if (c == '}') markup = 0;
  }
  // The markup state carries over to whatever is written next, and a line may be drawn on its own.
  if (markup != 0) return "markup is left open at the end of the line";
  return "";
}

int letter_set_of(int question_number) { return question_number % 2 == 1 ? 0 : 1; }

}  // namespace course_tool
