# The three kinds of target of this tree.
#
# Sources include headers by their folder ("platform/keys.h"). A target does not see the source
# root: each library offers its own folder through a directory of the build tree that holds only a
# link named after that folder, so a source can include only the folders of the libraries it links.

# orq_expose(TARGET [NESTED]) offers the current source folder to TARGET and to whatever links it:
# by its name, or with NESTED by its parent's name and its own ("course/format"), for a library
# whose folder lies inside another library's folder.
function(orq_expose target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NESTED" "" "")
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(arg_NESTED)
    get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    get_filename_component(parent ${parent} NAME)
    set(folder ${parent}/${folder})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  # A build folder made before the library moved down may hold a link for the whole parent.
  if(arg_NESTED AND IS_SYMLINK ${root}/${parent})
    file(REMOVE ${root}/${parent})
  endif()
  get_filename_component(link_folder ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${link_folder})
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

# orq_library(NAME [NESTED] SOURCES file... [LINKS target...]): a static library of the current
# folder (NESTED: as orq_expose). Every such library is linked into the unit tests.
function(orq_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NESTED" "" "SOURCES;LINKS")
  add_library(${name} STATIC ${arg_SOURCES})
  if(arg_NESTED)
    orq_expose(${name} NESTED)
  else()
    orq_expose(${name})
  endif()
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
