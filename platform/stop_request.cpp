// Stop requests: a hang-up or termination signal only records itself here (from a signal handler);
// the program's handler runs at its next key wait, and then the program ends.
#include <csignal>

#include "platform/platform.h"

namespace platform {
namespace {

StopHandler stop_handler = nullptr;
// Set from signal handlers.
volatile std::sig_atomic_t pending_stop = 0;

}  // namespace

void set_stop_handler(StopHandler handler) { stop_handler = handler; }
void request_stop(int signal) { pending_stop = signal; }
int stop_requested() { return pending_stop; }

void handle_stop() {
  const int signal = pending_stop;
  // The handler may itself wait for nothing more: clear its handler so a second stop cannot loop.
  const StopHandler handler = stop_handler;
  stop_handler = nullptr;
  run_after_presenting();
  if (handler != nullptr) handler();
  exit_program(128 + signal);
}

}  // namespace platform
