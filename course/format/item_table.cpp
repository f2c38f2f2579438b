// The item table's format: the heading line and then one entry per character.
#include "course/format/item_table.h"

namespace course {

// One index runs through heading and entries, so whatever the heading loop leaves becomes entries:
// after a heading of exactly 23 characters, its line end is stored as entry 1 with value 0.
ItemTableRead parse_item_table(std::string_view text) {
  ItemTableRead read;
  if (text.empty()) return read;
  read.heading = true;
  std::size_t i = 0;
  while (i < text.size() && i < kItemHeadingBuffer - 1) {
    if (text[i++] == '\n') break;
    ++read.heading_chars;
  }
  int line = i > 0 && text[i - 1] == '\n' ? 2 : 1;
  for (; i < text.size() && read.table.stored < kItemEntries; ++i) {
    const char c = text[i];
    // Incremented before use, which leaves index 0 unused and makes stored the last index filled.
    const int k = ++read.table.stored;
    read.table.entry[k] = static_cast<std::int16_t>(c >= '0' && c <= '9' ? c - '0' : 0);
    read.last_line = line;
    if (c == '\n') {
      if (read.line_end_entry == 0) {
        read.line_end_entry = k;
        read.line_end_line = line;
      }
      ++line;
    }
  }
  return read;
}

}  // namespace course
