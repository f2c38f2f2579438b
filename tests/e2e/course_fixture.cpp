// The small course: question records of eight lines, passages of a title and twelve lines, a
// help file of two sections.
#include "tests/e2e/course_fixture.h"

#include <cstdio>

namespace e2e {
namespace {

std::string field3(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d", v);
  return buf;
}

std::string question_record(int p, int k, int best) {
  const int number = 15 * (p - 1) + k;
  std::string r = field3(2);
  for (int i = 0; i < 5; ++i) r += field3(1);
  r += field3(number) + field3(best) + field3(0) + field3(0) + field3(1) + field3(1) + field3(p) +
       field3(number % 2 == 0 ? 1 : 0) + field3(1 + number % 6) + "\n";
  r += "Question text of number " + std::to_string(number) + "\n";
  r += number % 2 == 0 ? "F. one  G. two  H. three  J. four\n"
                       : "A. one  B. two  C. three  D. four\n";
  for (int c = 1; c <= 4; ++c) r += "Explanation " + std::to_string(c) + "\n";
  return r + "Hint\n";
}

std::string question_bank(int p, int questions) {
  std::string lengths = field3(0);
  for (int k = 1; k <= 14; ++k) lengths += field3(k < questions ? 8 : 0);
  std::string bank = lengths + "\nspare\n";
  for (int k = 1; k <= questions; ++k) bank += question_record(p, k, 1 + k % 4);
  return bank;
}

std::string passage(int p) {
  std::string text = "12 Passage " + std::to_string(p) + " title\n";
  for (int i = 2; i <= 13; ++i)
    text += "Passage " + std::to_string(p) + " line " + std::to_string(i) + "\n";
  return text;
}

}  // namespace

void write_small_course(const ScratchFolder& folder, const std::string& name) {
  for (int p = 1; p <= 5; ++p) {
    char file[16];
    std::snprintf(file, sizeof file, "orqv%02d.dat", p);
    folder.write(file, question_bank(p, p == 5 ? 2 : 15));
    std::snprintf(file, sizeof file, "orqv%02d.p1", p);
    folder.write(file, passage(p));
  }
  std::string index = field3(2) + field3(4);
  index += std::string(27 - index.size(), ' ') + field3(3) + field3(5) + "\n";
  folder.write("orq_e.hlp", index +
                                "Welcome to the test\nPress the space bar\nKey help line one\n"
                                "Key help line two\n");
  folder.write("se_orq.dat", name + "\n2700\n2700\n0\n99\n" + std::string(75, '0'));
}

}  // namespace e2e
