// intro: the course introduction that the menu starts as option A.
#include "intro/intro.h"
#include "platform/terminal_console.h"

int main() {
  platform::TerminalConsole console;
  intro::intro_main();
}
