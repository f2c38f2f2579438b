// The test run. For now the start-up screen stands until the student leaves with Esc.
#include "platform/platform.h"
#include "testmode/test_mode.h"
#include "winlib/window.h"

namespace testmode {

void orq_e_main() {
  winlib::reset_library();
  start_up();
  while ((winlib::get_key() & 0xFF) != 27) {
  }
  platform::exit_program(-99);
}

}  // namespace testmode
