# The three kinds of target of this tree.
#
# Sources include headers by their folder ("platform/keys.h"). A target does not see the source
# root: each library offers its own folder through a directory of the build tree that holds only a
# link named after that folder, so a source can include only the folders of the libraries it links.

# orq_expose(TARGET) offers the current source folder to TARGET and to whatever links it.
function(orq_expose target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# orq_library(NAME SOURCES file... [LINKS target...]): a static library of the current folder.
# Every such library is linked into the unit tests.
function(orq_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  add_library(${name} STATIC ${arg_SOURCES})
  orq_expose(${name})
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
  set_property(GLOBAL APPEND PROPERTY ORQ_LIBRARIES ${name})
endfunction()

# orq_program(PROGRAM LIBRARY lib SOURCES file... [LINKS target...]): a program's logic as the
# library `lib` (what the headless tests run), and, when the programs are built, the program itself
# from main.cpp on the terminal console. The program's target is PROGRAM, or PROGRAM_program where
# the library already has that name.
function(orq_program program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIBRARY" "SOURCES;LINKS")
  orq_library(${arg_LIBRARY} SOURCES ${arg_SOURCES} LINKS ${arg_LINKS})
  if(NOT TARGET orq_terminal)
    return()
  endif()
  set(target ${program})
  if(program STREQUAL arg_LIBRARY)
    set(target ${program}_program)
  endif()
  add_executable(${target} main.cpp)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${program})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARY} orq_terminal)
  set_property(GLOBAL APPEND PROPERTY ORQ_PROGRAM_TARGETS ${target})
endfunction()
