// A small course folder for the end-to-end tests: five passages (the last with two questions),
// their question banks, the Test Mode help file and a fresh score file.
#pragma once

#include <string>

#include "tests/e2e/vterm_harness.h"

namespace e2e {

// Writes the course into the folder. The student is `name` with the whole 45 minutes left.
void write_small_course(const ScratchFolder& folder, const std::string& name = "Student");

}  // namespace e2e
