// The large buffers a program takes once at start-up and keeps until it exits.
#pragma once

#include <memory>
#include <new>

#include "winlib/window.h"

namespace winlib {

// A zeroed buffer of this type; fatal error 4 under "MAIN" when memory is short.
template <typename Table>
std::unique_ptr<Table> take_buffer() {
  try {
    return std::make_unique<Table>();
  } catch (const std::bad_alloc&) {
    fatal_error(ERR_NO_MEMORY, "MAIN");
  }
}

}  // namespace winlib
