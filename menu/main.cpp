// orq_menu: the menu that starts every other program of the course.
#include "menu/menu.h"
#include "platform/terminal_console.h"

int main() {
  platform::TerminalConsole console;
  menu::orq_menu_main();
}
