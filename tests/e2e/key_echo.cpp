// A tiny program on the terminal console for the key tests: polls for keys as Test Mode does and
// shows each key's code in hexadecimal with a running count on row 0 ("key 3B00 #1"); Q ends it.
#include <cstdio>

#include "platform/platform.h"
#include "platform/terminal_console.h"

int main() {
  platform::TerminalConsole console;
  platform::set_video_mode(platform::kModeColour);
  for (int count = 1;; ++count) {
    while (!platform::key_waiting()) {
    }
    const std::uint16_t key = platform::get_key();
    if (key == 0x1051) platform::exit_program(0);
    char line[32];
    std::snprintf(line, sizeof line, "key %04X #%d   ", key, count);
    for (int i = 0; line[i] != '\0'; ++i) {
      platform::text_screen().cells[i * 2] = static_cast<std::uint8_t>(line[i]);
      platform::text_screen().cells[i * 2 + 1] = 7;
    }
  }
}
