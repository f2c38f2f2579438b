// Loading the item table from its file in text mode, with the program's fatal errors.
#include "course/course_files.h"
#include "course/format/item_table.h"
#include "winlib/window.h"

namespace course {

void read_item_table(ItemTable& table) {
  // The heading and 150 entries are all that is ever stored; the rest of the file is not read.
  const ItemTableRead read = parse_item_table(
      read_file_text(kItemFileName, kItemHeadingBuffer - 1 + kItemEntries, "READ_SCORES"));
  if (!read.heading) winlib::fatal_file_error(winlib::ERR_IO, "READ_SCORES", kItemFileName);
  table = read.table;
}

}  // namespace course
