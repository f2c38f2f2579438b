// The shared limits and line tests of the checker and the builder.
#include "tools/rules.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace course_tool {

const std::vector<HelpFileRule> help_file_rules = {
    {"menu1.hlp", 74, 19, 65, false},  {"orq_e.hlp", 49, 20, 72, false},
    {"orq_ex.hlp", 49, 20, 72, false}, {"orq_et.hlp", 49, 20, 72, false},
    {"orq_es.hlp", 49, 21, 75, false}, {"intro.hlp", 74, 19, 65, true},
};

std::string text_mode(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1A') break;
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += c;
  }
  return text;
}

std::vector<std::string> text_lines(std::string_view bytes) {
  const std::string text = text_mode(bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::optional<std::string> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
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
