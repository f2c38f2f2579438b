// A small course for the Test Mode tests: five passages, passage 5 holding only two questions, even
// test numbers lettered F G H J, an introduction and a key help.
#pragma once

#include <cstdio>
#include <string>

#include "support.h"

namespace test_support {

inline std::string field3(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d", v);
  return buf;
}

// One record: header, two text lines, four one-line explanations, a hint: 8 lines.
inline std::string question_record(int p, int k, int best) {
  const int number = 15 * (p - 1) + k;
  std::string h = field3(2) + field3(1) + field3(1) + field3(1) + field3(1) + field3(1) +
                  field3(number) + field3(best) + field3(0) + field3(0) + field3(1) + field3(1) +
                  field3(p) + field3(number % 2 == 0 ? 1 : 0) + field3(1 + number % 6);
  std::string r = h + "\n";
  r += "Question text of number " + std::to_string(number) + "\n";
  r += number % 2 == 0 ? "F. one  G. two  H. three  J. four\n"
                       : "A. one  B. two  C. three  D. four\n";
  for (int c = 1; c <= 4; ++c) r += "Explanation " + std::to_string(c) + "\n";
  return r + "Hint\n";
}

inline std::string question_bank_file(int p, int questions) {
  std::string length = field3(0);
  for (int k = 1; k <= 14; ++k) length += field3(k < questions ? 8 : 0);
  std::string bank = length + "\nspare\n";
  for (int k = 1; k <= questions; ++k) bank += question_record(p, k, 1 + k % 4);
  return bank;
}

inline std::string passage_file(int p) {
  std::string text = "12 Passage " + std::to_string(p) + " title\n";
  for (int i = 2; i <= 13; ++i)
    text += "Passage " + std::to_string(p) + " line " + std::to_string(i) + "\n";
  return text;
}

inline std::string help_file() {
  // Section 0: lines 2-3, section 1: lines 4-5.
  std::string index = field3(2) + field3(4);
  index += std::string(27 - index.size(), ' ') + field3(3) + field3(5) + "\n";
  return index + "Welcome to the test\nPress the space bar\nKey help line one\nKey help line two\n";
}

inline std::string score_file(const std::string& name, int time_left, int status,
                              const std::string& answers) {
  char head[64];
  std::snprintf(head, sizeof head, "%s\n%04d\n%04d\n%d\n%02d\n", name.c_str(), time_left, time_left,
                status, 99);
  return head + answers;
}

inline void write_test_course(const ScratchFolder& folder) {
  for (int p = 1; p <= 5; ++p) {
    char name[16];
    std::snprintf(name, sizeof name, "orqv%02d.dat", p);
    folder.write(name, question_bank_file(p, p == 5 ? 2 : 15));
    std::snprintf(name, sizeof name, "orqv%02d.p1", p);
    folder.write(name, passage_file(p));
  }
  folder.write("orq_e.hlp", help_file());
}

}  // namespace test_support
