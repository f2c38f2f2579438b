// The dispatch of every service to the installed console (the terminal or the headless one); the
// key waits act on a pending stop request as they return.
#include <cstdlib>

#include "platform/platform.h"

namespace platform {
namespace {

Console* installed = nullptr;

}  // namespace

void install(Console& console) {
  installed = &console;
  // A program run after another in one process (the tests) starts with nothing pending.
  request_stop(0);
  set_stop_handler(nullptr);
  after_presenting(nullptr);
}

void uninstall(Console& console) {
  if (installed == &console) installed = nullptr;
}

Console& console() {
  if (installed == nullptr) std::abort();  // a program must install a console before anything
  return *installed;
}

int video_mode() { return console().video_mode(); }
void set_video_mode(int mode) { console().set_video_mode(mode); }

std::uint16_t get_key() {
  const std::uint16_t key = console().read_key();
  if (key == 0 || stop_requested() != 0) handle_stop();
  return key;
}

bool key_waiting() {
  const bool waiting = console().key_waiting();
  if (stop_requested() != 0) handle_stop();
  return waiting;
}

bool key_waiting_until(std::int32_t second) {
  const bool waiting = console().key_waiting_until(second);
  if (stop_requested() != 0) handle_stop();
  return waiting;
}

std::int32_t system_time() { return console().system_time(); }
void wait_seconds(int seconds) { console().wait_seconds(seconds); }
void present() { console().present(); }
std::int32_t hidden_seconds() { return console().hidden_seconds(); }
void exit_program(int code) {
  console().exit_program(code);
  std::abort();  // a console's exit_program does not return
}
int printer_status() { return console().printer_status(); }
PrintOutcome print_job(std::string_view title, std::string_view bytes) {
  return console().print_job(title, bytes);
}
ChildResult run_child(const std::string& path) { return console().run_child(path); }
void drop_typed_keys() { console().drop_typed_keys(); }
void leave_error_message(std::string_view text) { console().leave_error_message(text); }
std::string program_folder() { return console().program_folder(); }
bool graphics_begin() { return console().graphics_begin(); }
void graphics_end() { console().graphics_end(); }
}  // namespace platform
