// The small course, with a fresh score file for the named student.
#include "tests/e2e/course_fixture.h"

#include "tests/fixtures/small_course.h"

namespace e2e {

void write_small_course(const ScratchFolder& folder, const std::string& name) {
  small_course::write_course(
      [&](const std::string& file, const std::string& bytes) { folder.write(file, bytes); });
  folder.write("se_orq.dat", small_course::score_file(name, 2700, 0, std::string(75, '0')));
}

}  // namespace e2e
