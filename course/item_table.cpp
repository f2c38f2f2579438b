// Reading the item table: the heading line and then one entry per character.
#include "course/item_table.h"

#include <string>

#include "course/text_file.h"
#include "winlib/window.h"

namespace course {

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

void read_item_table(ItemTable& table) {
  TextFile file(kItemFileName);
  if (!file.is_open()) winlib::fatal_error(winlib::ERR_OPEN, "READ_SCORES");
  // The heading and 150 entries are all that is ever stored; the rest of the file is not read.
  std::string text;
  while (text.size() < kItemHeadingBuffer - 1 + kItemEntries) {
    const int c = file.get();
    if (c == TextFile::kError) winlib::fatal_error(winlib::ERR_IO, "READ_SCORES");
    if (c == TextFile::kEnd) break;
    text += static_cast<char>(c);
  }
  const ItemTableRead read = parse_item_table(text);
  if (!read.heading) winlib::fatal_error(winlib::ERR_IO, "READ_SCORES");
  table = read.table;
}

}  // namespace course
