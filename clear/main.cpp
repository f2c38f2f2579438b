// oe_set: clears the score file for a new student.
#include "clear/clear_score.h"
#include "platform/terminal_console.h"

int main() {
  platform::TerminalConsole console;
  clear::oe_set_main();
}
