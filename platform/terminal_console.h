// The console of the real programs: presents the cell memory on the user's terminal and decodes
// the terminal's keys into PC key codes.
//
// The screen is presented only while the program waits (read_key, key_waiting, wait_seconds,
// exit_program) or asks for it (present, before slow work). A program that shows something and
// then only watches system_time() shows nothing; it waits with wait_seconds (or key_waiting).
//
// In graphics mode the picture memory is shown in place of the text screen, each cell an upper
// half block over 4 x 4 pixels above and 4 x 4 below: colour 0 is background_colour(), colours 1
// to 3 are light cyan, light magenta and white (the mode's default palette, bright). It needs a
// terminal of 16 colours; graphics_begin answers false elsewhere.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace platform {

class TerminalConsole : public Console {
 public:
  // Opens the terminal and installs itself. Without a terminal (standard input or output not a
  // tty, or a terminal type with no description) it says so on standard error, reports video mode
  // kModeNone and sends console output to standard output. A terminal smaller than 80 x 24
  // shows a notice until it has grown; Esc there gives up (video mode kModeNone as well). On a
  // terminal of 24 rows, screen row 0 goes into the window title; a larger one centres the screen.
  // Hang-up, termination and interrupt signals become stop requests; crash signals put the
  // terminal back and end the program as they would have.
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  int video_mode() override;
  void set_video_mode(int mode) override;
  std::uint16_t read_key() override;
  bool key_waiting() override;
  bool key_waiting_until(std::int32_t second) override;
  std::int32_t system_time() override;
  std::int32_t hidden_seconds() override;
  void wait_seconds(int seconds) override;
  void present() override;
  void console_written(std::string_view text) override;
  [[noreturn]] void exit_program(int code) override;
  int printer_status() override;
  PrintOutcome print_job(std::string_view title, std::string_view bytes) override;
  // The printer the program prints to; none (the default) is a printer not selected.
  void set_printer(PrinterDevice* printer);
  ChildResult run_child(const std::string& path) override;
  void drop_typed_keys() override;
  std::string program_folder() override;
  bool graphics_begin() override;
  void graphics_end() override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
