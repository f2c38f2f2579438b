// The console of the tests: keys come from a script (with waits that move a fake clock), the cell
// memory and cursor can be inspected, console output and printed bytes are captured, and program
// exit becomes a ProgramExit exception, so that whole programs run in-process and
// deterministically.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Thrown by exit_program: the test catches it and reads the exit code.
struct ProgramExit {
  int code;
};

// A key read or key test on an empty script: the test has not scripted what the program waits for.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HeadlessConsole : public Console {
 public:
  // Installs itself and resets the screen to blanks in attribute 7 with the cursor at (0, 0).
  explicit HeadlessConsole(int mode = kModeColour);
  ~HeadlessConsole() override;

  // Script. Keys are delivered in order; a wait lets that many seconds of the fake clock pass
  // before the next step, and a stop step raises a stop request (hang-up, termination).
  HeadlessConsole& type(std::string_view chars);  // each character with its key's scan code
  HeadlessConsole& key(std::uint16_t code);
  HeadlessConsole& wait(int seconds);
  // A wait during which the screen is hidden (a terminal too small for it): hidden_seconds()
  // grows with the clock.
  HeadlessConsole& hidden_wait(int seconds);
  HeadlessConsole& stop(int signal);
  bool script_empty() const { return script_.empty(); }

  // Inspection. Row text is the 80 characters of the row as code-page-437 bytes.
  std::string row_text(int row) const;
  std::string text(int row, int col, int length) const;
  std::uint8_t char_at(int row, int col) const;
  std::uint8_t attr_at(int row, int col) const;
  // The whole screen, one line per row with trailing blanks dropped.
  std::string screen_dump() const;
  // Text of the screen as last presented (by a wait, an exit or present), as a terminal shows it.
  std::string presented_text(int row, int col, int length) const;
  const std::string& console_output() const { return console_output_; }
  // Every print job sent, in order.
  struct PrintedJob {
    std::string title;
    std::string bytes;
    std::array<std::uint8_t, kCellBytes> screen;  // the screen as presented when it was sent
  };
  const std::vector<PrintedJob>& print_jobs() const { return print_jobs_; }
  int mode_requests() const { return mode_requests_; }
  int graphics_shown() const { return graphics_shown_; }

  // Settings.
  void set_time(std::int32_t now) { now_ = now; }
  // Makes every reading of the clock take this many seconds, so that work between two readings
  // (loading a file, say) is seen to take time.
  void set_seconds_per_reading(int seconds) { seconds_per_reading_ = seconds; }
  void set_printer(int status) { printer_status_ = status; }
  // Makes every print job fail with this reason (empty: jobs are sent).
  void set_print_failure(std::string reason) { print_failure_ = std::move(reason); }
  void set_graphics_available(bool available) { graphics_available_ = available; }
  void set_program_folder(std::string folder) { program_folder_ = std::move(folder); }
  // What run_child does; none set means no program can be started (ENOENT).
  void set_child_runner(std::function<ChildResult(const std::string&)> runner) {
    child_runner_ = std::move(runner);
  }
  const std::vector<std::string>& children_run() const { return children_run_; }
  // Keys dropped by drop_typed_keys so far.
  int keys_dropped() const { return keys_dropped_; }
  // The error text this program left for its parent.
  const std::string& error_message() const { return error_message_; }

  int video_mode() override { return mode_; }
  void set_video_mode(int mode) override;
  std::uint16_t read_key() override;
  bool key_waiting() override;
  bool key_waiting_until(std::int32_t second) override;
  std::int32_t system_time() override {
    const std::int32_t now = now_;
    now_ += seconds_per_reading_;
    return now;
  }
  std::int32_t hidden_seconds() override { return hidden_; }
  void wait_seconds(int seconds) override;
  void present() override { presented_ = text_screen().cells; }
  void console_written(std::string_view text) override { console_output_.append(text); }
  [[noreturn]] void exit_program(int code) override;
  int printer_status() override { return printer_status_; }
  PrintOutcome print_job(std::string_view title, std::string_view bytes) override;
  ChildResult run_child(const std::string& path) override;
  // The keys scripted before the next wait count as typed already and are dropped.
  void drop_typed_keys() override;
  void leave_error_message(std::string_view text) override { error_message_ = text; }
  std::string program_folder() override { return program_folder_; }
  bool graphics_begin() override;
  void graphics_end() override {}

 private:
  struct Step {
    enum Kind { kKey, kWait, kStop } kind;
    int value;
    bool hidden = false;  // a wait with the screen hidden
  };
  void pass_time(const Step& step, int seconds);
  void drop_zero_waits();
  bool key_next();  // whether a key comes next, with no wait before it

  std::deque<Step> script_;
  int mode_;
  int mode_requests_ = 0;
  std::int32_t now_ = 1'000'000'000;
  std::int32_t hidden_ = 0;
  int seconds_per_reading_ = 0;
  std::string console_output_;
  std::vector<PrintedJob> print_jobs_;
  std::string print_failure_;
  int printer_status_ = kPrinterNotBusy;  // on no printer: not busy, not selected
  bool graphics_available_ = true;
  int graphics_shown_ = 0;
  std::string program_folder_ = "./";
  std::function<ChildResult(const std::string&)> child_runner_;
  std::vector<std::string> children_run_;
  int keys_dropped_ = 0;
  std::string error_message_;
  std::array<std::uint8_t, kCellBytes> presented_{};
};

// Runs a whole program (or any piece that may end it) and returns its exit code; fails with
// std::logic_error when it returns without exiting.
int run_to_exit(const std::function<void()>& program);

}  // namespace platform
