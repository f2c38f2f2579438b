// What the programs rely on in the course files, as limits and small tests that both the checker
// and the builder apply, so that a source problem is reported where the author can mend it.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "course/format/item_table.h"
#include "course/format/tables.h"
#include "course/format/window_places.h"
#include "platform/picture.h"

namespace course_tool {

// A line table's slot holds its line, the line end and a NUL: a longer line is split.
template <typename Table>
constexpr int line_chars() {
  return Table::kWidth - 2;
}
inline constexpr int kBankLineChars = line_chars<course::QuestionBank>();
inline constexpr int kPassageLineChars = line_chars<course::PassageText>();
inline constexpr int kHelpLineChars = line_chars<course::HelpText>();
static_assert(line_chars<course::MenuHelpText>() == kHelpLineChars);
// The bank loader keeps lines 1 .. kLines - 1; a bank needs its last line and one more to show
// that nothing follows, so a longer bank is outside the format.
inline constexpr int kBankFileLines = course::QuestionBank::kLines - 2;
inline constexpr int kPassageKeptLines = course::PassageText::kLines - 1;
inline constexpr int kTextLines = course::kQuestionTextRows;
inline constexpr int kBlockColumns = course::block_columns(course::kTutorialExplanationPlace);
static_assert(kBlockColumns == course::block_columns(course::kTutorialHintPlace) &&
              kBlockColumns == course::block_columns(course::kExplanationPlace));
inline constexpr int kTutorialBlockLines =
    std::min(course::most_rows(course::kTutorialExplanationPlace),
             course::most_rows(course::kTutorialHintPlace));
inline constexpr int kExplanationRows = course::most_rows(course::kExplanationPlace);
// The heading is read into a buffer of kItemHeadingBuffer with its line end and a NUL.
inline constexpr int kItemHeadingChars = course::kItemHeadingBuffer - 2;
// A help source line, markup included: as wide as the question programs' help windows.
inline constexpr int kHelpSourceChars = course::interior_columns(course::kHelpPlace);
inline constexpr int kTitleChars = 60;  // a passage's title, centred on line 1 after its count

// A help file and the window its sections are shown in.
struct HelpFileRule {
  const char* name;
  int capacity;  // lines loaded
  int rows, columns;
  bool pages;  // intro.hlp: any of sections 0..8 are pages; the others need sections 0 and 1
};
extern const std::vector<HelpFileRule> help_file_rules;

// A course file's text as the programs' text-mode reads see it; nothing when it cannot be read.
std::optional<std::string> read_text(const std::string& path);
// A file's bytes as they stand (the picture, the course source).
std::optional<std::string> read_bytes(const std::string& path);
// A decimal number, an optional minus sign and digits and nothing else, read into a wide type; a
// number too large for it reads as the type's limit, so a range check refuses it. Nothing when the
// text is not a number.
std::optional<long long> parse_number(std::string_view text);

// Columns a line takes on the screen: the markup characters take none.
int visible_width(std::string_view line);
// Why a line cannot be shown in a window `columns` wide, or "" when it can. A line as wide as the
// window loses its line end there, and the line after it with it, unless nothing follows.
std::string width_problem(std::string_view line, int columns, bool last, const char* window);
// "" or why the line's characters are a problem: control characters, markup left open.
std::string character_problem(std::string_view line);

// The lettering of a test question: odd numbers A B C D (letter set 0), even ones F G H J.
int letter_set_of(int question_number);

}  // namespace course_tool
