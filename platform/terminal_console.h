// The console of the real programs: presents the cell memory on the user's terminal and decodes
// the terminal's keys into PC key codes.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace platform {

class TerminalConsole : public Console {
 public:
  // Opens the terminal and installs itself. Without a terminal (standard input or output not a
  // tty) it says so on standard error and reports video mode kModeNone.
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  int video_mode() override;
  void set_video_mode(int mode) override;
  std::uint16_t read_key() override;
  bool key_waiting() override;
  std::int32_t system_time() override;
  void wait_seconds(int seconds) override;
  void console_written(std::string_view text) override;
  [[noreturn]] void exit_program(int code) override;
  int printer_status() override;
  bool printer_write(std::string_view bytes) override;
  ChildResult run_child(const std::string& path) override;
  std::string program_folder() override;
  bool graphics_begin() override;
  void graphics_end() override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
