// The printed report: the printer test, then the report as one job. A job the printer does not
// take is said in window 9, as a printer that is not ready is.
#include <string>

#include "platform/keys.h"
#include "platform/platform.h"
#include "score/score.h"
#include "winlib/window.h"

namespace score {

namespace {

// The name line without its line end, in characters a job title can hold.
std::string job_title() {
  std::string title = "orq_es - ";
  for (const char c : std::string(scores.student_name.data())) {
    if (c == '\n' || c == '\r') break;
    title += c >= ' ' && c <= '~' ? c : '?';
  }
  return title;
}

// The service's own words, cut to the window and kept to plain characters.
std::string reason_text(const std::string& reason) {
  std::string text;
  for (const char c : reason) {
    if (text.size() == 27) break;
    text += c >= ' ' && c <= '~' ? c : '?';
  }
  return text;
}

}  // namespace

void wait_for_space() { winlib::wait_for_keys({platform::kKeySpace}, 0); }

void print_report() {
  using namespace winlib;
  window_open(9, FRAME_SINGLE);
  window_xy(9, 1, 7);
  window_puts(9, "P R I N T I N G", 10);
  platform::present();  // over the printer's answer, which can take a moment
  if (printer_ready() == 0) {
    const platform::PrintOutcome outcome =
        platform::print_job(job_title(), format_report(scores.student_name.data(), counts));
    if (!outcome.sent) {
      window_clear(9);
      window_xy(9, 0, 1);
      window_puts(9, reason_text(outcome.reason).c_str(), 7);
      window_xy(9, 1, 2);
      window_puts(9, "   PRINTING FAILED", 4);
      window_xy(9, 2, 2);
      window_puts(9, "<Space Bar to Continue>", 4);
      wait_for_space();
    }
  }
  window_close(9, 0);
}

}  // namespace score
