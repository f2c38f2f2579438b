// The user's printer through the system's print service. The service's client library is loaded
// on the first print, not at start-up: its dozens of libraries would be mapped and relocated at
// every start of a program that seldom prints. The status is asked afresh on every call, since a
// queue can be stopped or emptied between two prints, and every call has its own connection, on
// which a server that stops answering is given up after a few seconds.
#include "platform/cups_printer.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/platform.h"

namespace platform {

namespace {

// How long one answer of the server may take before the print gives up.
constexpr double kAnswerSeconds = 4.0;
constexpr int kConnectMilliseconds = 4000;

// The library's functions that the printer uses, looked up by name once it is loaded.
struct CupsCalls {
  decltype(&::cupsServer) server;
  decltype(&::ippPort) port;
  decltype(&::cupsEncryption) encryption;
  decltype(&::httpConnect2) connect;
  decltype(&::httpSetTimeout) set_timeout;
  decltype(&::httpClose) close;
  decltype(&::cupsGetNamedDest) get_named_dest;
  decltype(&::cupsFreeDests) free_dests;
  decltype(&::cupsGetOption) get_option;
  decltype(&::cupsLastErrorString) last_error_string;
  decltype(&::cupsCopyDestInfo) copy_dest_info;
  decltype(&::cupsFreeDestInfo) free_dest_info;
  decltype(&::cupsCreateDestJob) create_dest_job;
  decltype(&::cupsStartDestDocument) start_dest_document;
  decltype(&::cupsWriteRequestData) write_request_data;
  decltype(&::cupsFinishDestDocument) finish_dest_document;
  decltype(&::cupsCancelDestJob) cancel_dest_job;
};

struct LibraryClose {
  void operator()(void* handle) const { ::dlclose(handle); }
};
using Library = std::unique_ptr<void, LibraryClose>;

template <typename Function>
bool look_up(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

// Loads the library and its functions on the first call; null when it is not installed (or is
// not the library these calls were written for).
const CupsCalls* cups() {
  static Library library;
  static std::optional<CupsCalls> calls;
  static bool tried = false;
  if (tried) return calls ? &*calls : nullptr;
  tried = true;
  library.reset(::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL));
  if (!library) return nullptr;
  void* l = library.get();
  CupsCalls c{};
  if (!look_up(l, "cupsServer", c.server) || !look_up(l, "ippPort", c.port) ||
      !look_up(l, "cupsEncryption", c.encryption) || !look_up(l, "httpConnect2", c.connect) ||
      !look_up(l, "httpSetTimeout", c.set_timeout) || !look_up(l, "httpClose", c.close) ||
      !look_up(l, "cupsGetNamedDest", c.get_named_dest) ||
      !look_up(l, "cupsFreeDests", c.free_dests) || !look_up(l, "cupsGetOption", c.get_option) ||
      !look_up(l, "cupsLastErrorString", c.last_error_string) ||
      !look_up(l, "cupsCopyDestInfo", c.copy_dest_info) ||
      !look_up(l, "cupsFreeDestInfo", c.free_dest_info) ||
      !look_up(l, "cupsCreateDestJob", c.create_dest_job) ||
      !look_up(l, "cupsStartDestDocument", c.start_dest_document) ||
      !look_up(l, "cupsWriteRequestData", c.write_request_data) ||
      !look_up(l, "cupsFinishDestDocument", c.finish_dest_document) ||
      !look_up(l, "cupsCancelDestJob", c.cancel_dest_job))
    return nullptr;
  calls = c;
  return &*calls;
}

// A timed-out wait for the server is not waited out again: the print gives up.
int give_up(http_t*, void*) { return 0; }

struct ConnectionClose {
  void operator()(http_t* http) const { cups()->close(http); }
};
using Connection = std::unique_ptr<http_t, ConnectionClose>;

// A connection to the server every client of the service uses (CUPS_SERVER, the client
// configuration, else the local one); null when none can be had within the connect time.
Connection connect(const CupsCalls& c) {
  Connection http(c.connect(c.server(), c.port(), nullptr, AF_UNSPEC, c.encryption(), 1,
                            kConnectMilliseconds, nullptr));
  if (http) c.set_timeout(http.get(), kAnswerSeconds, give_up, nullptr);
  return http;
}

struct DestFree {
  void operator()(cups_dest_t* dest) const { cups()->free_dests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

struct InfoFree {
  void operator()(cups_dinfo_t* info) const { cups()->free_dest_info(info); }
};
using DestInfo = std::unique_ptr<cups_dinfo_t, InfoFree>;

// The destination this user prints to, as every client of the service picks it; null when none.
Dest default_destination(const CupsCalls& c, http_t* http) {
  return Dest(c.get_named_dest(http, nullptr, nullptr));
}

const char* option(const CupsCalls& c, const cups_dest_t& dest, const char* name) {
  return c.get_option(name, dest.num_options, dest.options);
}

PrintOutcome failed(const CupsCalls& c, const char* fallback) {
  const char* reason = c.last_error_string();
  return PrintOutcome{false, reason != nullptr && *reason != '\0' ? reason : fallback};
}

}  // namespace

int CupsPrinter::status() {
  const CupsCalls* c = cups();
  if (c == nullptr) return kPrinterNotBusy;
  const Connection http = connect(*c);
  if (!http) return kPrinterNotBusy;
  const Dest dest = default_destination(*c, http.get());
  if (!dest) return kPrinterNotBusy;
  const char* state = option(*c, *dest, "printer-state");
  const char* accepting = option(*c, *dest, "printer-is-accepting-jobs");
  if (accepting != nullptr && std::strcmp(accepting, "false") == 0) return kPrinterNotBusy;
  const int value = state != nullptr ? std::atoi(state) : IPP_PSTATE_IDLE;
  if (value == IPP_PSTATE_STOPPED) return kPrinterNotBusy;
  if (value == IPP_PSTATE_PROCESSING) return kPrinterSelected;
  return kPrinterNotBusy | kPrinterSelected;
}

PrintOutcome CupsPrinter::print(std::string_view title, std::string_view bytes) {
  const CupsCalls* c = cups();
  if (c == nullptr) return PrintOutcome{false, "no print service library"};
  const Connection connection = connect(*c);
  if (!connection) return failed(*c, "print server not reachable");
  http_t* http = connection.get();
  const Dest dest = default_destination(*c, http);
  if (!dest) return failed(*c, "no printer");
  const DestInfo info(c->copy_dest_info(http, dest.get()));
  if (!info) return failed(*c, "printer not reachable");
  const std::string job_title(title);
  int job = 0;
  if (c->create_dest_job(http, dest.get(), info.get(), &job, job_title.c_str(), 0, nullptr) >
      IPP_STATUS_OK_CONFLICTING)
    return failed(*c, "job refused");
  if (c->start_dest_document(http, dest.get(), info.get(), job, job_title.c_str(), CUPS_FORMAT_TEXT,
                             0, nullptr, 1) != HTTP_STATUS_CONTINUE ||
      c->write_request_data(http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    PrintOutcome outcome = failed(*c, "job not sent");
    c->finish_dest_document(http, dest.get(), info.get());
    c->cancel_dest_job(http, dest.get(), job);
    return outcome;
  }
  if (c->finish_dest_document(http, dest.get(), info.get()) > IPP_STATUS_OK_CONFLICTING) {
    PrintOutcome outcome = failed(*c, "job not sent");
    c->cancel_dest_job(http, dest.get(), job);
    return outcome;
  }
  return PrintOutcome{true, {}};
}

}  // namespace platform
