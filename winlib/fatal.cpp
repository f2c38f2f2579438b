// Fatal errors and the printer check: the system's one failure path, and the status test that the
// printed report runs before it prints.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "winlib/window.h"

namespace winlib {

const std::array<const char*, 9> error_table = {
    "RECORD ZERO NOT USED",
    "too many windows",
    "range error",
    "window won't fit",
    "can't allocate enough memory to run program",
    "video must be in 80 column text mode",
    "window not active",
    "can't open file",
    "I/O error",
};

void (*printer_wait)() = [] {};

void fatal_error(int number, const char* routine, const char* detail) {
  clear_screen();
  const char* text =
      (number >= 0 && number < static_cast<int>(error_table.size())) ? error_table[number] : "";
  char line[160];
  std::snprintf(line, sizeof line, "ERROR : %s %s\n", text, routine != nullptr ? routine : "");
  for (int i = 0; i < 23; ++i) platform::console_write(line);
  if (detail != nullptr) {
    platform::console_write(detail);
    platform::console_write("\n");
  }
  // The menu that started this program shows the message once the screen is its own again.
  std::string message(line);
  if (message.ends_with('\n')) message.pop_back();
  if (detail != nullptr) message.append("\n").append(detail);
  platform::leave_error_message(message);
  platform::exit_program(kFatalExitCode);
}

void fatal_file_error(int number, const char* routine, std::string_view file_name) {
  const std::string detail = "file: " + std::string(file_name);
  fatal_error(number, routine, detail.c_str());
}

int printer_ready() {
  const int status = platform::printer_status();
  const char* message = nullptr;
  if ((status & platform::kPrinterNotBusy) == 0)
    message = "     PRINTER BUSY";
  else if ((status & platform::kPrinterSelected) == 0)
    message = " PRINTER NOT SELECTED";
  else
    return 0;
  window_clear(9);
  window_xy(9, 1, 2);
  window_puts(9, message, 4);
  window_xy(9, 2, 2);
  window_puts(9, "<Space Bar to Continue>", 4);
  printer_wait();
  return -1;
}

}  // namespace winlib
