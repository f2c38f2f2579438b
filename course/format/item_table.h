// The item table oe_orq.dat: a heading line, then one entry per character, the best answer of
// questions 1..75 and then their topics. The programs and the course tool read it through the
// same function, so that they agree on every entry, a stray line end included.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "course/format/course_format.h"

namespace course {

inline constexpr const char* kItemFileName = "oe_orq.dat";
inline constexpr int kItemEntries = 2 * kQuestions;  // the best answers, then the topics
// Line 1 is read as a line of at most this many characters with its line end; a longer heading
// leaves its tail to be read as entries.
inline constexpr int kItemHeadingBuffer = 24;

struct ItemTable {
  std::array<std::int16_t, kItemEntries + 1> entry{};  // entry k at index k; index 0 unused
  int stored = 0;                                      // entries the file gave (0..150)
};

// Best answer (1..4) and topic (1..6) of question q (1..75), as the table gives them.
inline int answer_key(const ItemTable& table, int q) { return table.entry[q]; }
inline int item_topic(const ItemTable& table, int q) { return table.entry[kQuestions + q]; }

struct ItemTableRead {
  bool heading = false;   // line 1 could be read (false: the file is empty)
  int heading_chars = 0;  // characters of line 1 taken as the heading, its line end not counted
  ItemTable table;
  // The first line end that was stored as an entry (0 when none), and the file line it ends.
  int line_end_entry = 0;
  int line_end_line = 0;
  int last_line = 0;  // the file line on which entry `stored` stands
};

// Reads the file's text (line ends already one byte each, as a text-mode read gives them): line 1
// as a heading of at most 23 characters, then every character is the next entry, its digit value
// or 0 for any other, up to 150. A line end among the digits therefore takes the place of an entry
// and shifts every later one; stored tables rely on this, so it stays.
ItemTableRead parse_item_table(std::string_view text);

// Fills the table from oe_orq.dat in the current folder: fatal error 7 under "READ_SCORES" when it
// cannot be opened, 8 when nothing can be read or a read fails.
void read_item_table(ItemTable& table);

}  // namespace course
