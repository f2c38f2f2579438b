// The small course of the Test Mode tests, written into a scratch folder.
#pragma once

#include <string>

#include "support.h"
#include "tests/fixtures/small_course.h"

namespace test_support {

using small_course::score_file;

inline void write_test_course(const ScratchFolder& folder) {
  small_course::write_course(
      [&](const std::string& name, const std::string& bytes) { folder.write(name, bytes); });
}

}  // namespace test_support
