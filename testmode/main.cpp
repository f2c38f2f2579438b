// orq_e: the timed test.
#include "platform/terminal_console.h"
#include "testmode/test_mode.h"

int main() {
  platform::TerminalConsole console;
  testmode::orq_e_main();
}
