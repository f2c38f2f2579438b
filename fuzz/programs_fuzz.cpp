// The question programs and Score & Analysis and Clear Score File, whole, on the headless console
// over the sample course: the input picks the program, the state of the score file and the keys
// the student types, and replaces one course file. Input: program, state, key count, the keys
// (bytes below 128 are typed as characters, the others pick a named key or a wait on the fake
// clock), then a file pick and the file's new content.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "clear/clear_score.h"
#include "course/format/score_record.h"
#include "course/score_lock.h"
#include "explain/explanation_mode.h"
#include "fuzz_support.h"
#include "platform/headless_console.h"
#include "platform/keys.h"
#include "score/score.h"
#include "testmode/test_mode.h"
#include "tutorial/tutorial_mode.h"

namespace {

using namespace platform;

constexpr std::uint16_t kNamedKeys[] = {
    kKeyF1,    kKeyF2,    kKeyF3,   kKeyF4,    kKeyF5,     kKeyF6,     kKeyF7,
    kKeyF8,    kKeyF9,    kKeyF10,  kKeyHome,  kKeyUp,     kKeyPgUp,   kKeyLeft,
    kKeyRight, kKeyEnd,   kKeyDown, kKeyPgDn,  kKeyInsert, kKeyDelete, kKeyBackspace,
    kKeyTab,   kKeyEnter, kKeyEsc,  kKeySpace,
};
constexpr int kWaits[] = {1, 60, 3000};  // a second, a minute, past the whole test

void (*const kPrograms[])() = {
    [] { testmode::orq_e_main(); }, [] { explain::orq_ex_main(); }, [] { tutorial::orq_et_main(); },
    [] { score::orq_es_main(); },   [] { clear::oe_set_main(); },
};

// A score file in one of the states the menu hands on: none, test in progress or completed,
// tutorial in progress or completed, with answers from the state byte.
std::string score_file(std::uint8_t state) {
  static constexpr int kStatus[] = {0, 1, 4, 5, 8};
  course::ScoreRecord record = course::cleared_record("Fuzz Student");
  record.mode_status = static_cast<std::int16_t>(kStatus[state % 5]);
  const int answered = record.mode_status == 4 || record.mode_status == 8 ? 75 : state % 76;
  for (int q = 0; q < answered; ++q) {
    const int code = (q + state) % 5 + 1;  // 1..4, and 5 for a skip
    record.answers[static_cast<std::size_t>(q)] = static_cast<std::int16_t>(code == 5 ? 9 : code);
  }
  return course::format_scores(record, record.mode_status >= 5 ? course::ScoreWriter::kTutorial
                                                               : course::ScoreWriter::kTestMode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = fuzz::scratch("programs");
  if (size < 3) return 0;
  const std::uint8_t program = data[0], state = data[1];
  const std::size_t keys = std::min<std::size_t>(data[2], size - 3);
  const std::uint8_t* key = data + 3;
  fuzz::Files files = fuzz::built_course();
  files["se_orq.dat"] = score_file(state);
  fuzz::write_files(
      folder, fuzz::with_one_replaced(files, fuzz::course_names(), key + keys, size - 3 - keys));
  std::filesystem::current_path(folder);

  HeadlessConsole console;
  for (std::size_t i = 0; i < keys; ++i) {
    const std::uint8_t b = key[i];
    if (b < 0x80) {
      console.type(std::string(1, static_cast<char>(b)));
      continue;
    }
    const std::size_t pick = (b - 0x80u) % (std::size(kNamedKeys) + std::size(kWaits));
    if (pick < std::size(kNamedKeys))
      console.key(kNamedKeys[pick]);
    else
      console.wait(kWaits[pick - std::size(kNamedKeys)]);
  }
  try {
    run_to_exit(kPrograms[program % std::size(kPrograms)]);
  } catch (const ScriptExhausted&) {
    // The program waits for a key the input did not give: as far as this input goes.
  }
  course::release_score_lock();
  return 0;
}
