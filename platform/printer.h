// The printer as the programs see it: the two status bits of the PC's printer port, and one
// print job of plain text. A console serves it, either from a printer device installed by the
// program (the terminal console) or from the settings of a test (the headless console).
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct PrintOutcome {
  bool sent = false;
  std::string reason;  // why the job was not sent; empty when it was
};

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // kPrinterNotBusy and kPrinterSelected bits (platform.h), as a printer port reports them.
  virtual int status() = 0;
  // Sends the bytes unchanged as one plain-text job with this title.
  virtual PrintOutcome print(std::string_view title, std::string_view bytes) = 0;
};

}  // namespace platform
