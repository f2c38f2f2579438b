// orq_es: Score & Analysis, printing on the user's printer.
#include "platform/cups_printer.h"
#include "platform/terminal_console.h"
#include "score/score.h"

int main() {
  platform::TerminalConsole console;
  platform::CupsPrinter printer;
  console.set_printer(&printer);
  score::orq_es_main();
}
