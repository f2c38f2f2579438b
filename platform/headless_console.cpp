// The scripted console of the tests.
#include "platform/headless_console.h"

#include <algorithm>
#include <cerrno>

#include "platform/file_lock.h"
#include "platform/keys.h"

namespace platform {

// Plays a queue of scripted steps to a program through the console interface. The chaining
// builders append to script_; key reads and key tests consume it from the front, and waits met
// there move the fake clock now_. Calls that would block, and the exit, present the screen before
// running deferred work, so presented_ holds what a user would have seen. The live cells sit in
// the shared text_screen(), which is why construction resets them. Exit and an exhausted script
// leave by exception.
HeadlessConsole::HeadlessConsole(int mode) : mode_(mode) {
  TextScreen& s = text_screen();
  for (int i = 0; i < kCellBytes; i += 2) {
    s.cells[i] = ' ';
    s.cells[i + 1] = 7;
  }
  s.cursor_row = 0;
  s.cursor_col = 0;
  s.cursor_first = kCursorUnderlineFirst;
  s.cursor_last = kCursorUnderlineLast;
  picture_memory().fill(0);
  set_background_colour(0);
  install(*this);
}

HeadlessConsole::~HeadlessConsole() { uninstall(*this); }

// An 'a' is queued as 0x1E61: scan code 30 in the high byte, the character in the low one.
HeadlessConsole& HeadlessConsole::type(std::string_view chars) {
  for (const char ch : chars) key(key_for_char(static_cast<unsigned char>(ch)));
  return *this;
}

HeadlessConsole& HeadlessConsole::key(std::uint16_t code) {
  script_.push_back({Step::kKey, code});
  return *this;
}

HeadlessConsole& HeadlessConsole::wait(int seconds) {
  script_.push_back({Step::kWait, seconds});
  return *this;
}

HeadlessConsole& HeadlessConsole::hidden_wait(int seconds) {
  script_.push_back({Step::kWait, seconds, true});
  return *this;
}

// The seconds come separately from the step because a key test may use up only part of a wait.
void HeadlessConsole::pass_time(const Step& step, int seconds) {
  now_ += seconds;
  if (step.hidden) hidden_ += seconds;
}

HeadlessConsole& HeadlessConsole::stop(int signal) {
  script_.push_back({Step::kStop, signal});
  return *this;
}

// A key test can leave a wait of 0 at the front, which would otherwise hide the key behind it from
// key_next.
void HeadlessConsole::drop_zero_waits() {
  while (!script_.empty() && script_.front().kind == Step::kWait && script_.front().value <= 0)
    script_.pop_front();
}

void HeadlessConsole::set_video_mode(int mode) {
  ++mode_requests_;
  // Only a colour text display switches between its text modes; a monochrome one stays in mode 7
  // and a display set to any other mode stands for one that cannot give 80 x 25 text.
  if ((mode_ == 2 || mode_ == kModeColour) && (mode == 2 || mode == kModeColour)) mode_ = mode;
}

bool HeadlessConsole::key_next() {
  drop_zero_waits();
  return !script_.empty() && script_.front().kind == Step::kKey;
}

std::uint16_t HeadlessConsole::read_key() {
  present();
  // As on the terminal, work put off waits while keys are queued.
  if (!key_next()) run_after_presenting();
  for (;;) {
    drop_zero_waits();
    if (script_.empty()) throw ScriptExhausted("key read with no key left in the script");
    // Copied, because pop_front destroys the queued step.
    const Step step = script_.front();
    script_.pop_front();
    switch (step.kind) {
      case Step::kWait: pass_time(step, step.value); break;
      case Step::kStop: request_stop(step.value); return 0;
      case Step::kKey: return static_cast<std::uint16_t>(step.value);
    }
  }
}

bool HeadlessConsole::key_waiting() { return key_waiting_until(now_ + 1); }

bool HeadlessConsole::key_waiting_until(std::int32_t second) {
  present();
  if (!key_next()) run_after_presenting();
  if (script_.empty()) throw ScriptExhausted("key test with no key or wait left in the script");
  // A reference, so that the seconds taken below come off the queued wait itself.
  Step& step = script_.front();
  if (step.kind == Step::kWait) {
    // A key test waits until that second (at least the next one), or as long as the script waits.
    const int seconds = std::min(step.value, std::max(1, second - now_));
    // With now_ at 100 and a wait of 10, asking for second 103 takes 3 and leaves 7; asking for
    // second 90 still takes 1, so a polling loop advances.
    pass_time(step, seconds);
    step.value -= seconds;
    return false;
  }
  if (step.kind == Step::kStop) {
    request_stop(step.value);
    script_.pop_front();
    return true;
  }
  // The key stays queued for read_key.
  return true;
}

void HeadlessConsole::wait_seconds(int seconds) {
  present();
  run_after_presenting();
  // Moves the clock alone: scripted waits stay in the queue.
  if (seconds > 0) now_ += seconds;
}

void HeadlessConsole::exit_program(int code) {
  present();
  run_after_presenting();
  unlock_beside();
  throw ProgramExit{code};
}

PrintOutcome HeadlessConsole::print_job(std::string_view title, std::string_view bytes) {
  if (!print_failure_.empty()) return PrintOutcome{false, print_failure_};
  // Only jobs that succeed are recorded, with the screen last presented rather than the live
  // cells.
  print_jobs_.push_back(PrintedJob{std::string(title), std::string(bytes), presented_});
  return PrintOutcome{true, {}};
}

ChildResult HeadlessConsole::run_child(const std::string& path) {
  children_run_.push_back(path);
  if (!child_runner_) return ChildResult{.error = ENOENT};
  return child_runner_(path);
}

void HeadlessConsole::drop_typed_keys() {
  // Stops at the first wait or stop step, so keys scripted after it survive.
  while (!script_.empty() && script_.front().kind == Step::kKey) {
    script_.pop_front();
    ++keys_dropped_;
  }
}

bool HeadlessConsole::graphics_begin() {
  if (!graphics_available_) return false;
  ++graphics_shown_;
  return true;
}

std::string HeadlessConsole::presented_text(int row, int col, int length) const {
  std::string out;
  for (int i = 0; i < length && col + i < kColumns; ++i)
    out += static_cast<char>(presented_[(row * kColumns + col + i) * 2]);
  return out;
}

std::string HeadlessConsole::row_text(int row) const { return text(row, 0, kColumns); }

std::string HeadlessConsole::text(int row, int col, int length) const {
  std::string out;
  for (int i = 0; i < length && col + i < kColumns; ++i)
    out += static_cast<char>(char_at(row, col + i));
  return out;
}

std::uint8_t HeadlessConsole::char_at(int row, int col) const {
  // Each cell is a character byte followed by its attribute byte, hence the factor 2.
  return text_screen().cells[(row * kColumns + col) * 2];
}

std::uint8_t HeadlessConsole::attr_at(int row, int col) const {
  return text_screen().cells[(row * kColumns + col) * 2 + 1];
}

std::string HeadlessConsole::screen_dump() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    std::string line = row_text(r);
    // On a blank row the search gives npos, and adding 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

// Catches ProgramExit alone; ScriptExhausted passes through to the caller.
int run_to_exit(const std::function<void()>& program) {
  try {
    program();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  throw std::logic_error("the program returned without exiting");
}

}  // namespace platform
