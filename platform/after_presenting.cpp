// Work put off until the screen has been presented (a save), so that nothing slow stands between
// a key and the screen it changes.
#include "platform/platform.h"

namespace platform {
namespace {

AfterPresenting pending_action = nullptr;

}  // namespace

void after_presenting(AfterPresenting action) { pending_action = action; }

void run_after_presenting() {
  // Cleared first: the action may itself end the program (a fatal error), which runs this again.
  const AfterPresenting action = pending_action;
  pending_action = nullptr;
  if (action != nullptr) action();
}

}  // namespace platform
