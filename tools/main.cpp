// orq_course: checks and builds course folders.
#include <iostream>

#include "tools/course_tool.h"

int main(int argc, char** argv) {
  return course_tool::run_tool(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                               std::cerr);
}
