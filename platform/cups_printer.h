// The user's printer through the system's print service: the destination every client of that
// service picks (the user's own default, or LPDEST or PRINTER when set, else the server's).
#pragma once

#include "platform/printer.h"

namespace platform {

class CupsPrinter : public PrinterDevice {
 public:
  // No destination, a stopped queue or one that refuses jobs: not selected. A queue printing a
  // job: busy. An idle queue: ready.
  int status() override;
  // One job, document format text/plain; sent only when the server has taken the whole document.
  PrintOutcome print(std::string_view title, std::string_view bytes) override;
};

}  // namespace platform
