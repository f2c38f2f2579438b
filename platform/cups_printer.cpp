// The user's printer through the system's print service. The status is asked afresh on every
// call, since a queue can be stopped or emptied between two prints.
#include "platform/cups_printer.h"

#include <cups/cups.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/platform.h"

namespace platform {

namespace {

struct DestFree {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

struct InfoFree {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using DestInfo = std::unique_ptr<cups_dinfo_t, InfoFree>;

// The destination this user prints to, as every client of the service picks it; null when none.
Dest default_destination() { return Dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr)); }

const char* option(const cups_dest_t& dest, const char* name) {
  return cupsGetOption(name, dest.num_options, dest.options);
}

PrintOutcome failed(const char* fallback) {
  const char* reason = cupsLastErrorString();
  return PrintOutcome{false, reason != nullptr && *reason != '\0' ? reason : fallback};
}

}  // namespace

int CupsPrinter::status() {
  const Dest dest = default_destination();
  if (!dest) return kPrinterNotBusy;
  const char* state = option(*dest, "printer-state");
  const char* accepting = option(*dest, "printer-is-accepting-jobs");
  if (accepting != nullptr && std::strcmp(accepting, "false") == 0) return kPrinterNotBusy;
  const int value = state != nullptr ? std::atoi(state) : IPP_PSTATE_IDLE;
  if (value == IPP_PSTATE_STOPPED) return kPrinterNotBusy;
  if (value == IPP_PSTATE_PROCESSING) return kPrinterSelected;
  return kPrinterNotBusy | kPrinterSelected;
}

PrintOutcome CupsPrinter::print(std::string_view title, std::string_view bytes) {
  const Dest dest = default_destination();
  if (!dest) return failed("no printer");
  const DestInfo info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
  if (!info) return failed("printer not reachable");
  const std::string job_title(title);
  int job = 0;
  if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest.get(), info.get(), &job, job_title.c_str(), 0,
                        nullptr) > IPP_STATUS_OK_CONFLICTING)
    return failed("job refused");
  if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get(), job, job_title.c_str(),
                            CUPS_FORMAT_TEXT, 0, nullptr, 1) != HTTP_STATUS_CONTINUE ||
      cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    PrintOutcome outcome = failed("job not sent");
    cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get());
    cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest.get(), job);
    return outcome;
  }
  if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get()) >
      IPP_STATUS_OK_CONFLICTING) {
    PrintOutcome outcome = failed("job not sent");
    cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest.get(), job);
    return outcome;
  }
  return PrintOutcome{true, {}};
}

}  // namespace platform
