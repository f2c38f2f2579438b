// The hand-over of a fatal error's text from a child to the menu: a pipe that the parent opens for
// each child and names in the child's environment. A program started without it leaves nothing.
#pragma once

#include <string>

namespace platform {

// The environment variable that names the pipe's writing descriptor ("5").
const char* error_pipe_variable();
// At most this many bytes are handed over: one error line, its file's name, and then some.
inline constexpr std::size_t kMostErrorBytes = 512;

// What the child wrote on the pipe's reading end, at most kMostErrorBytes; never waits (the read
// end is non-blocking, and a writer still holding the pipe must not hold up the parent).
std::string read_error_pipe(int fd);

}  // namespace platform
