// The score file: what each program's reader keeps, what each writer writes, the errors, and the
// crash-safe replacement under injected faults and under a kill during a save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "course/score_file.h"
#include "course_support.h"
#include "platform/file_store.h"
#include "support.h"

namespace {

using course::ScoreReader;
using course::ScoreRecord;
using course::ScoreWriter;
using course_test::fatal_message;
using test_support::ScratchFolder;
using test_support::Screen;

std::string digits(int count, char d) { return std::string(count, d); }
// Serves both as input for the readers and as the old file in the fault tests. The Clear writer
// must produce exactly these bytes.
const std::string kCleared = "Pat Lee\n2700\n2700\n0\n99\n" + digits(75, '0');

// A record whose every field is a sentinel, so that a field the reader leaves shows.
ScoreRecord sentinel_record() {
  // Neither value can come from the files in the table: a time below 0 is read as 0, no other
  // number there is -5, and no answer there is 7. The name is left as a new record has it.
  ScoreRecord r;
  r.time_left = r.mode_status = r.reserved_code = r.time_left_again = -5;
  r.answers.fill(7);
  return r;
}

// The record keeps the name with its line end, so expected names end in "\n".
std::string name_of(const ScoreRecord& r) { return r.student_name.data(); }

TEST(ParseScores, EachReaderKeepsItsFields) {
  struct Case {
    const char* what;
    std::string text;
    ScoreReader reader;
    std::string name;
    // A -5 here says that the reader must leave the field as it was.
    int time_left, time_left_again, mode_status, reserved_code;
    std::string answers;  // as digits; the reader's whole table (75 or 85)
  };
  // The 3 is entry 81, past the 75 that Test Mode reads, so only the Tutorial reader may show it.
  const std::string tutorial_file = "Kim\n0100\n0100\n5\n99\n" + digits(80, '2') + "31111";
  const std::vector<Case> cases = {
      {"cleared, Test Mode", kCleared, ScoreReader::kTestMode, "Pat Lee\n", 2700, -5, 0, 99,
       digits(75, '0')},
      {"cleared, menu", kCleared, ScoreReader::kMenu, "Pat Lee\n", -5, -5, 0, -5, digits(75, '7')},
      {"cleared, Explanation Mode", kCleared, ScoreReader::kExplanation, "Pat Lee\n", -5, -5, -5,
       -5, digits(75, '0')},
      {"lines 2 and 3 differ: line 3 decides", "A\n0045\n0030\n1\n07\n1234", ScoreReader::kTutorial,
       "A\n", 30, -5, 1, 7, "1234" + digits(81, '7')},
      {"Score & Analysis keeps both", "A\n0045\n0030\n1\n07\n1234", ScoreReader::kAnalysis, "A\n",
       45, 30, -5, -5, "1234" + digits(71, '7')},
      {"85 digits read by Test Mode", tutorial_file, ScoreReader::kTestMode, "Kim\n", 100, -5, 5,
       99, digits(75, '2')},
      {"85 digits read by Tutorial Mode", tutorial_file, ScoreReader::kTutorial, "Kim\n", 100, -5,
       5, 99, digits(80, '2') + "31111"},
      {"a non-digit answer reads 0", "A\n1\n1\n1\n1\n1x9 ", ScoreReader::kTestMode, "A\n", 1, -5, 1,
       1, "1090" + digits(71, '7')},
      {"a number that is not numeric leaves the rest", "A\n12\nabc\n4\n99\n111",
       ScoreReader::kTestMode, "A\n", 12, -5, -5, -5, "00040990111" + digits(64, '7')},
      {"22 characters of name", "abcdefghijklmnopqrstuv\n1\n1\n1\n1\n", ScoreReader::kMenu,
       "abcdefghijklmnopqrstuv\n", -5, -5, 1, -5, digits(75, '7')},
      {"a longer name line is cut at 22", std::string(40, 'n') + "\n1\n2\n4\n5\n",
       ScoreReader::kTestMode, std::string(22, 'n') + "\n", 2, -5, 4, 5, digits(75, '7')},
      {"a name line alone", "Solo", ScoreReader::kTestMode, "Solo\n", -5, -5, -5, -5,
       digits(75, '7')},
      // The clock shows at most 99:59, and a wrapped 16-bit value would expire the test at once.
      {"time_left above 99:59 reads 5999", "A\n6000\n40000\n1\n99\n", ScoreReader::kTestMode, "A\n",
       5999, -5, 1, 99, digits(75, '7')},
      {"a 20-digit time_left reads 5999", "A\n0\n99999999999999999999\n1\n99\n",
       ScoreReader::kTutorial, "A\n", 5999, -5, 1, 99, digits(85, '7')},
      {"a negative time_left reads 0", "A\n-1\n-40000\n1\n99\n", ScoreReader::kAnalysis, "A\n", 0,
       0, -5, -5, digits(75, '7')},
  };
  for (const Case& c : cases) {
    ScoreRecord r = sentinel_record();
    course::parse_scores(c.text, r, c.reader);
    EXPECT_EQ(name_of(r), c.name) << c.what;
    EXPECT_EQ(r.time_left, c.time_left) << c.what;
    EXPECT_EQ(r.time_left_again, c.time_left_again) << c.what;
    EXPECT_EQ(r.mode_status, c.mode_status) << c.what;
    EXPECT_EQ(r.reserved_code, c.reserved_code) << c.what;
    std::string answers;
    // The length of the expected string decides how much of the table is compared, 75 or 85
    // entries. An entry the reader left alone comes out as 7.
    for (std::size_t k = 0; k < c.answers.size(); ++k)
      answers += static_cast<char>('0' + r.answers[k]);
    EXPECT_EQ(answers, c.answers) << c.what;
  }
}

TEST(FormatScores, WritesTheSixItems) {
  ScoreRecord r = course::cleared_record("Pat Lee");
  EXPECT_EQ(course::format_scores(r, ScoreWriter::kClear), kCleared);
  // One time_left fills both time lines, padded to four digits, so 45 gives "0045" twice; the
  // reserved code 7 is padded to "07".
  r.time_left = 45;
  r.reserved_code = 7;
  r.mode_status = 1;
  r.answers[0] = 9;
  // Entry 85 is the last of the table. Test Mode writes 75 digits and drops it, while Tutorial
  // Mode writes all 85: the 9, 83 zeros and this 3.
  r.answers[84] = 3;
  EXPECT_EQ(course::format_scores(r, ScoreWriter::kTestMode),
            "Pat Lee\n0045\n0045\n1\n07\n9" + digits(74, '0'));
  EXPECT_EQ(course::format_scores(r, ScoreWriter::kTutorial),
            "Pat Lee\n0045\n0045\n1\n07\n9" + digits(83, '0') + "3");
  // Of 30 characters 22 are kept and the line end comes after them, so cutting the name never
  // costs the line end.
  EXPECT_EQ(name_of(course::cleared_record(std::string(30, 'z'))), std::string(22, 'z') + "\n");
}

TEST(StatusFor, CompletedWhenEveryQuestionTheCourseHoldsHasACode) {
  struct Case {
    ScoreWriter writer;
    std::string answers;
    int last_passage;  // questions in passage 5's bank
    bool expired;
    int status;
  };
  // 74 answered questions; the digit a case adds is question 75 and decides between in progress
  // and completed.
  const std::string all = digits(74, '2');
  // With 15 questions in each of the first four passages and 2 in the fifth, the course holds 60 +
  // 2 = 62: 62 codes complete it and 61 do not. A skipped question (9) counts as having a code.
  // The clock running out completes Test Mode but leaves Tutorial Mode at 5, and the Clear writer
  // gives 0 whatever the answers and the clock say.
  const std::vector<Case> cases = {
      {ScoreWriter::kTestMode, all + "0", 15, false, 1},
      {ScoreWriter::kTestMode, all + "2", 15, false, 4},
      {ScoreWriter::kTestMode, all + "9", 15, false, 4},               // question 75 skipped
      {ScoreWriter::kTestMode, digits(73, '2') + "02", 15, false, 1},  // 74 still open
      {ScoreWriter::kTestMode, digits(10, '2') + "0" + digits(64, '2'), 15, false, 1},
      {ScoreWriter::kTestMode, digits(75, '0'), 15, true, 4},  // the clock ran out
      // A last passage of two questions: the codes past question 62 stay 0.
      {ScoreWriter::kTestMode, digits(62, '3') + digits(13, '0'), 2, false, 4},
      {ScoreWriter::kTestMode, digits(61, '3') + digits(14, '0'), 2, false, 1},
      {ScoreWriter::kTestMode, digits(62, '3') + digits(13, '0'), 15, false, 1},
      {ScoreWriter::kTutorial, all + "0", 15, false, 5},
      {ScoreWriter::kTutorial, all + "1", 15, false, 8},
      {ScoreWriter::kTutorial, all + "0", 15, true, 5},
      {ScoreWriter::kTutorial, digits(62, '3') + digits(13, '0'), 2, false, 8},
      {ScoreWriter::kClear, digits(75, '4'), 15, true, 0},
  };
  for (const Case& c : cases) {
    ScoreRecord r;
    // Reads exactly 75 digits, so each case must supply that many, zeros included.
    for (int k = 0; k < 75; ++k) r.answers[k] = static_cast<std::int16_t>(c.answers[k] - '0');
    // Gives the bank sizes directly, so that status_for can be tried without any course files.
    const auto questions_in = [&](int passage) { return passage == 5 ? c.last_passage : 15; };
    EXPECT_EQ(course::status_for(r, c.writer, c.expired, questions_in), c.status)
        << static_cast<int>(c.writer) << " " << c.answers << " last " << c.last_passage
        << " expired " << c.expired;
  }
}

TEST(ScoreFileProblems, NamesEachDifferenceFromWhatTheWritersLeave) {
  using course::ScoreFault;
  // Five correct lines, so that a case built on it can only be faulted for its answers or what
  // follows them.
  const std::string head = "Pat Lee\n2700\n2700\n1\n99\n";
  struct Case {
    const char* what;
    std::string text;
    // Lines count from 1, and 0 means the file as a whole. For a file without problems this field
    // and the fault are placeholders that are not compared.
    int line;
    ScoreFault fault;
    const char* message;  // part of the first problem's message; "" for a file without problems
  };
  // Answers are counted from 1, so ten zeros and then a 5 blame answer 11. Past question 75 any
  // digit is accepted, but a letter is not: 80 zeros and then x blame entry 81. 2700 is the
  // largest time accepted, and 2701 is reported.
  const std::vector<Case> cases = {
      {"from Test Mode", head + digits(74, '2') + "9", 0, ScoreFault::kField, ""},
      {"from Tutorial Mode, digits past 75 carried", head + digits(75, '4') + "5678567856", 0,
       ScoreFault::kField, ""},
      {"cleared", kCleared, 0, ScoreFault::kField, ""},
      {"empty", "", 0, ScoreFault::kUnreadable, "empty"},
      {"cut short", "Pat Lee\n2700\n27", 0, ScoreFault::kLayout, "a name line, four number"},
      {"a line after the answers", head + digits(75, '0') + "\n1", 7, ScoreFault::kLayout,
       "lines after the answers"},
      {"a final line end", head + digits(75, '0') + "\n", 6, ScoreFault::kField,
       "a line end after the answers"},
      {"74 digits", head + digits(74, '0'), 6, ScoreFault::kField, "holds 74 answer codes"},
      {"a code 5", head + digits(10, '0') + "5" + digits(64, '0'), 6, ScoreFault::kField,
       "answer 11 is not a code 0-4 or 9"},
      {"a code 8", head + digits(74, '0') + "8", 6, ScoreFault::kField, "answer 75 is not a code"},
      {"a letter", head + "A" + digits(74, '0'), 6, ScoreFault::kField, "answer 1 is not a code"},
      {"a letter past 75", head + digits(80, '0') + "x" + digits(4, '0'), 6, ScoreFault::kField,
       "entry 81 is not a digit"},
      {"status 3", "Pat Lee\n2700\n2700\n3\n99\n" + digits(75, '0'), 4, ScoreFault::kField,
       "mode_status is \"3\"; it is 0, 1, 4, 5 or 8"},
      {"status 04", "Pat Lee\n2700\n2700\n04\n99\n" + digits(75, '0'), 4, ScoreFault::kField,
       "mode_status is \"04\""},
      {"reserved code of one digit", "Pat Lee\n2700\n2700\n1\n9\n" + digits(75, '0'), 5,
       ScoreFault::kField, "reserved_code is written as two digits"},
      {"a name of 23", std::string(23, 'n') + "\n2700\n2700\n1\n99\n" + digits(75, '0'), 1,
       ScoreFault::kField, "at most 22"},
      {"time of three digits", "Pat Lee\n700\n700\n1\n99\n" + digits(75, '0'), 2,
       ScoreFault::kField, "four digits"},
      {"time above the test", "Pat Lee\n2701\n2701\n1\n99\n" + digits(75, '0'), 2,
       ScoreFault::kField, "more than the 2700 seconds"},
      {"time of 20 digits", "Pat Lee\n2700\n99999999999999999999\n1\n99\n" + digits(75, '0'), 3,
       ScoreFault::kField, "the programs read it as 5999"},
  };
  for (const Case& c : cases) {
    const std::vector<course::ScoreFileProblem> problems = course::score_file_problems(c.text);
    if (*c.message == '\0') {
      for (const auto& p : problems) ADD_FAILURE() << c.what << ": " << p.line << ": " << p.message;
      continue;
    }
    // Stops the test here, because problems[0] must not be read from an empty list.
    ASSERT_FALSE(problems.empty()) << c.what;
    EXPECT_EQ(problems[0].line, c.line) << c.what;
    EXPECT_EQ(problems[0].fault, c.fault) << c.what;
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos)
        << c.what << ": " << problems[0].message;
  }
}

struct ScoreFile : ::testing::Test {
  ScratchFolder folder;
  Screen screen;
  // The hooks are put back here and not at the end of a test, because a failed ASSERT leaves the
  // test body early and would carry the injected faults into the next test.
  void TearDown() override { platform::reset_file_calls(); }
};

TEST_F(ScoreFile, WritesAndReadsBackEveryField) {
  ScoreRecord r = course::cleared_record("abcdefghijklmnopqrstuv");  // 22 characters
  r.time_left = 1234;
  // Only the 75 questions are answered; the ten entries behind them stay as cleared_record made
  // them.
  std::fill_n(r.answers.begin(), 75, 2);
  r.answers[5] = 9;
  r.answers[74] = 1;
  course::write_scores(r, ScoreWriter::kTestMode, false);
  // The save works out the status and stores it in the caller's record. All 75 questions have a
  // code, the 9 included, so it is 4.
  EXPECT_EQ(r.mode_status, 4);
  ScoreRecord back;
  course::read_scores(back, ScoreReader::kTestMode);
  EXPECT_EQ(name_of(back), "abcdefghijklmnopqrstuv\n");
  EXPECT_EQ(back.time_left, 1234);
  EXPECT_EQ(back.mode_status, 4);
  EXPECT_EQ(back.reserved_code, 99);
  // Compares all 85 entries although Test Mode reads 75, so it also relies on the last ten being
  // the same in a new record and in a cleared one.
  EXPECT_EQ(back.answers, r.answers);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "se_orq.dat.tmp"));

  // A file made under DOS.
  folder.write("se_orq.dat", "Pat\r\n2700\r\n0600\r\n4\r\n99\r\n19\r\n");
  course::read_scores(back, ScoreReader::kTestMode);
  EXPECT_EQ(name_of(back), "Pat\n");
  EXPECT_EQ(back.time_left, 600);
  EXPECT_EQ(back.answers[0], 1);
  EXPECT_EQ(back.answers[1], 9);
  EXPECT_EQ(back.answers[2], 0);  // the final line end
}

TEST_F(ScoreFile, StopsWithTheReadAndWriteErrors) {
  const auto read = [] {
    ScoreRecord r;
    course::read_scores(r, ScoreReader::kTestMode);
  };
  const auto write = [] {
    ScoreRecord r = course::cleared_record("x");
    course::write_scores(r, ScoreWriter::kClear);
  };
  EXPECT_EQ(fatal_message(screen.console, read), "ERROR : can't open file READ_SCORES");
  EXPECT_EQ(screen.console.error_message(),
            "ERROR : can't open file READ_SCORES\nfile: se_orq.dat");
  // An empty file can be opened but has no name line to read, so the error is the I/O one and not
  // the one for opening.
  folder.write("se_orq.dat", "");
  EXPECT_EQ(fatal_message(screen.console, read), "ERROR : I/O error READ_SCORES");
  EXPECT_EQ(screen.console.error_message(), "ERROR : I/O error READ_SCORES\nfile: se_orq.dat");

  // Nothing but a regular file is read or replaced, and nothing blocks in the open.
  using course_test::Planted;
  for (const Planted what :
       {Planted::kFolder, Planted::kFifo, Planted::kDevice, Planted::kUnreadable}) {
    course_test::plant(folder.path() / "se_orq.dat", what);
    EXPECT_EQ(fatal_message(screen.console, read), what == Planted::kUnreadable
                                                       ? "ERROR : I/O error READ_SCORES"
                                                       : "ERROR : can't open file READ_SCORES")
        << course_test::planted_name(what);
    if (what == Planted::kUnreadable) continue;  // a link out of the folder: its target is written
    EXPECT_EQ(fatal_message(screen.console, write), "ERROR : can't open file WRITE_SCORES")
        << course_test::planted_name(what);
    // A save that renamed its new file over the planted object would have left a regular file
    // here.
    EXPECT_FALSE(std::filesystem::is_regular_file(folder.path() / "se_orq.dat"))
        << course_test::planted_name(what);
  }
}

// The write layer of the fault tests: counts every call, makes the n-th fail with the given error
// and names the call that failed.
int calls_made = 0;
// Calls count from 1. A number beyond the calls a save makes lets the whole save through.
int fail_at = 0;
int fail_errno = EIO;
// Makes each write take at most 7 bytes, so the save has to go on from where the last write
// stopped.
bool short_writes = false;
// True once the new file has taken the old one's place. From then on a failing call must no longer
// turn the save into an error.
bool renamed = false;
std::string failed_call;

// Every hooked call passes through here and is counted, but just the one whose number equals
// fail_at fails, so a single run meets at most one injected fault. errno is set last, after the
// string work, which could change it.
bool fails_now(const char* call) {
  if (++calls_made != fail_at) return false;
  failed_call = std::string(call) + (renamed ? " after the rename" : "");
  errno = fail_errno;
  return true;
}
void install_faulty_calls() {
  // The flags tell the opens apart: one that creates is the temporary file, one that asks for a
  // directory is the folder, and any other is the score file itself. The error expected later
  // depends on this name.
  platform::file_calls.open = [](const char* path, int flags, mode_t mode) {
    const char* call = (flags & O_CREAT) != 0       ? "open temporary"
                       : (flags & O_DIRECTORY) != 0 ? "open folder"
                                                    : "open file";
    return fails_now(call) ? -1 : ::open(path, flags, mode);
  };
  platform::file_calls.write = [](int fd, const void* data, size_t size) -> ssize_t {
    if (fails_now("write")) return -1;
    // The real count is returned, so a cut write looks to the caller like a normal short one.
    return ::write(fd, data, short_writes && size > 7 ? 7 : size);
  };
  platform::file_calls.fsync = [](int fd) { return fails_now("fsync") ? -1 : ::fsync(fd); };
  platform::file_calls.close = [](int fd) {
    if (fails_now("close")) {
      ::close(fd);  // a failed close still releases the descriptor
      return -1;
    }
    return ::close(fd);
  };
  platform::file_calls.rename = [](const char* from, const char* to) {
    if (fails_now("rename")) return -1;
    const int r = ::rename(from, to);
    // A rename that really failed must not count, or the checks would expect the new file.
    renamed = r == 0;
    return r;
  };
  platform::file_calls.fchmod = [](int fd, mode_t mode) {
    return fails_now("fchmod") ? -1 : ::fchmod(fd, mode);
  };
  platform::file_calls.fchown = [](int fd, uid_t u, gid_t g) {
    return fails_now("fchown") ? -1 : ::fchown(fd, u, g);
  };
  platform::file_calls.ftruncate = [](int fd, off_t n) {
    return fails_now("ftruncate") ? -1 : ::ftruncate(fd, n);
  };
}

std::vector<std::string> folder_entries(const std::filesystem::path& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path))
    names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ScoreFile, AFailureAtAnyCallLeavesTheOldFileOrTheNewOne) {
  ScoreRecord next = course::cleared_record("New Student");
  next.answers.fill(3);
  // write_scores works out the status by itself, and with every answer coded that is the completed
  // tutorial. It is set here as well so that new_text matches the bytes the save will write.
  next.mode_status = course::STATUS_TUTORIAL_COMPLETED;
  const std::string new_text = course::format_scores(next, ScoreWriter::kTutorial);
  install_faulty_calls();
  // EIO: a plain failure. ENOSPC and EACCES: a disk or a folder that takes no new file, where the
  // file is rewritten in place instead.
  for (const int error : {EIO, ENOSPC, EACCES}) {
    for (bool shorts : {false, true}) {
      fail_errno = error;
      short_writes = shorts;
      bool reached_the_end = false;
      // Fails call 1 of a fresh save, then call 2, and so on, until a save makes fewer calls than
      // n. That last pass has no fault in it and goes through the same checks.
      for (int n = 1; !reached_the_end; ++n) {
        ASSERT_LT(n, 200) << "the save never got past its calls";
        folder.write("se_orq.dat", kCleared);
        // Set back after the old file is written, so the count covers the save alone.
        calls_made = 0;
        fail_at = n;
        renamed = false;
        failed_call = "none";
        // The save changes the status in its record, so each pass works on a copy.
        ScoreRecord r = next;
        // Code 0 can only come from the exit_program after the save, so it means that the save
        // returned. A save that gives up ends with 99 before reaching it.
        const int code = platform::run_to_exit([&] {
          course::write_scores(r, ScoreWriter::kTutorial);
          platform::exit_program(0);
        });
        const std::string what =
            "errno " + std::to_string(error) + ", call " + std::to_string(n) + ": " + failed_call;
        reached_the_end = n > calls_made;
        // The score file must be the only entry, so a temporary file left behind fails the check
        // even where the save reported success.
        EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"se_orq.dat"}) << what;
        const std::string on_disk = folder.read("se_orq.dat");
        if (code == 0) {
          EXPECT_EQ(on_disk, new_text) << what;
          // A plain failure before the rename is never reported as saved; the owner that cannot be
          // set is no failure.
          if (error == EIO && !renamed) {
            // With EIO there is no rewriting in place, so a save that returns without having
            // renamed would have lost the new scores. A failed fchown is the one fault the save
            // may pass over, and "none" is the pass without a fault.
            EXPECT_TRUE(failed_call == "fchown" || failed_call == "none") << what;
          }
          continue;
        }
        EXPECT_EQ(code, 99) << what;
        // Faults after the rename, such as in flushing or closing the folder, belong in the branch
        // for code 0, since the new file is already in place.
        EXPECT_FALSE(renamed) << what << ": once renamed, the save has succeeded";
        EXPECT_EQ(on_disk, kCleared) << what;
        // For ENOSPC and EACCES a temporary file that can't be opened leads to rewriting in place,
        // so a failure there is reported as "can't open" with EIO alone. Failing to open the score
        // file itself is reported that way for every error.
        const bool cannot_open =
            failed_call == "open file" || (error == EIO && failed_call == "open temporary");
        EXPECT_EQ(
            test_support::trimmed(screen.console.row_text(12)),
            cannot_open ? "ERROR : can't open file WRITE_SCORES" : "ERROR : I/O error WRITE_SCORES")
            << what;
      }
    }
  }
}

TEST_F(ScoreFile, AKillDuringASaveLeavesTheOldFileOrTheNewOne) {
  ScoreRecord a = course::cleared_record("Student A");
  ScoreRecord b = course::cleared_record("Student B");
  b.answers.fill(4);
  b.time_left = 61;
  // Both statuses are the ones write_scores will work out, in progress for no answers and
  // completed for all of them. With any other value the files on disk would not match text_a and
  // text_b.
  a.mode_status = course::STATUS_TEST_IN_PROGRESS;
  b.mode_status = course::STATUS_TEST_COMPLETED;
  const std::string text_a = course::format_scores(a, ScoreWriter::kTestMode);
  const std::string text_b = course::format_scores(b, ScoreWriter::kTestMode);
  folder.write("se_orq.dat", text_a);
  // The kills must fall across whole pairs of saves however slow the disk or busy the machine is,
  // so the window is a few times what a pair takes here and now, and the rounds go on (within a
  // bound) until each record has been seen at least once.
  const auto started = std::chrono::steady_clock::now();
  // Ten pairs are timed so that one slow flush weighs less. The loop ends on a, so the first child
  // starts from text_a.
  for (int i = 0; i < 10; ++i) {
    course::write_scores(b, ScoreWriter::kTestMode);
    course::write_scores(a, ScoreWriter::kTestMode);
  }
  const auto pair_us = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count() /
                       10;
  // Three pairs, but at least 3 milliseconds: a pair of 2000 microseconds gives a window of 6000,
  // and one of 500 gives 3000 instead of 1500.
  const int window_us = static_cast<int>(std::max<long long>(3000, 3 * pair_us));
  // The fixed seed makes the draws repeat from run to run, though the window and the child's speed
  // still vary.
  std::mt19937 random(12345);
  int saw_a = 0, saw_b = 0;
  // Runs at least 150 rounds, and beyond them only while one of the records has not been seen, up
  // to 1000. The file is not written afresh between rounds, so each child starts from what the
  // last kill left, which may include a temporary file.
  for (int round = 0; round < 150 || ((saw_a == 0 || saw_b == 0) && round < 1000); ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // An exception must not carry the child back into the test framework, which would then run
      // there as a second copy. _exit also skips the exit handlers and the output buffers copied
      // from the parent.
      try {
        for (;;) {
          course::write_scores(b, ScoreWriter::kTestMode);
          course::write_scores(a, ScoreWriter::kTestMode);
        }
      } catch (...) {
      }
      _exit(1);
    }
    usleep(std::uniform_int_distribution<int>(0, window_us)(random));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so that no save is still running while the file is
    // read, and no dead process is left behind.
    waitpid(child, &status, 0);
    // A child whose save failed would reach _exit(1), and the round would then prove nothing about
    // kills.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";
    const std::string on_disk = folder.read("se_orq.dat");
    // Only a whole record is accepted; an empty file, a cut one or a mixture of both texts fails,
    // and so would the name of one student with the answers of the other.
    ASSERT_TRUE(on_disk == text_a || on_disk == text_b) << "round " << round << ": " << on_disk;
    (on_disk == text_a ? saw_a : saw_b) += 1;
  }
  // Both records were seen, so the kills fell among finished saves, not only before the first.
  EXPECT_GT(saw_a, 0);
  // The file starts out as text_a, so seeing text_b proves that at least one child finished a save
  // before it was killed.
  EXPECT_GT(saw_b, 0);
}

}  // namespace
