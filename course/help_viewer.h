// The help viewer: each program's help file in a line table, the help_index look-up of a section,
// and the display of a section in window 4 until the space bar.
#pragma once

#include <array>
#include <span>

#include "course/format/course_format.h"
#include "course/format/tables.h"
#include "course/format/window_places.h"

namespace course {

// Either help table, seen as its slots (both are 75 characters wide).
using HelpLines = std::span<const std::array<char, 75>>;
inline HelpLines help_lines(const HelpText& help) { return help.line; }
inline HelpLines help_lines(const MenuHelpText& help) { return help.line; }

// Reads the help file into the table, 49 lines (74 in the menu's table); fatal errors 7 and 8
// under "HELP_FILE".
void load_help(HelpText& help, const char* file_name);
void load_help(MenuHelpText& help, const char* file_name);

// The section's first and last line from the help_index on line 1 (sections 0..8).
HelpSection find_section(HelpLines help, int section);

// Pre: window 4 is open. Clears it and writes the section's slots from row 0, column 0 in
// attribute 7; slots outside the table are skipped. The introduction's pages and Score &
// Analysis's display use this with their own key loops.
void write_section(HelpLines help, int section);

// Window 4 opened in the frame style, the section until the space bar, then window 4 closed
// keeping its save buffer. The menu shows its help so in a single frame.
void show_help_section(HelpLines help, int section, int frame_style);
// The question modes' help: show_help_section in frame style 3.
void show_help(const HelpText& help, int section);

}  // namespace course
