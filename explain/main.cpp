// orq_ex: the review of the answered test.
#include "explain/explanation_mode.h"
#include "platform/terminal_console.h"

int main() {
  platform::TerminalConsole console;
  explain::orq_ex_main();
}
