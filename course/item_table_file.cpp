// Loading the item table from its file in text mode, with the program's fatal errors.
#include <string>

#include "course/item_table.h"
#include "course/text_file.h"
#include "winlib/window.h"

namespace course {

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
