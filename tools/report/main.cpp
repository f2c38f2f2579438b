// orq_class_report: the class report over the students' folders.
#include <iostream>

#include "report/class_report.h"

int main(int argc, char** argv) {
  return class_report::run_report(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                  std::cerr);
}
