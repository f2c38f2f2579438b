// orq_et: Tutorial Mode.
#include "platform/terminal_console.h"
#include "tutorial/tutorial_mode.h"

// The console must exist before orq_et_main, which never returns, starts.
int main() {
  platform::TerminalConsole console;
  tutorial::orq_et_main();
}
