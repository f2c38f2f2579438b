// The builder: the readable course source (passages with their questions, help texts, the logo as
// a PGM picture) compiled into the fixed course files, which are then checked.
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "course/format/course_format.h"
#include "course/format/score_record.h"
#include "platform/file_store.h"
#include "platform/picture.h"
#include "tools/course_tool.h"
#include "tools/rules.h"

namespace course_tool {

namespace {

std::string str(int n) { return std::to_string(n); }

// The C locale's classes, which the picture and marks are written in, looked up in a table rather
// than asked of the library for each of the picture's hundred thousand characters.
enum CharClass : unsigned char { kOther, kSpace, kDigit };
// Worked out by the compiler, so a lookup costs one read of the array. Bytes not named here stay
// kOther, the zero value.
constexpr std::array<CharClass, 256> kCharClass = [] {
  std::array<CharClass, 256> classes{};
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
    classes[static_cast<unsigned char>(c)] = kSpace;
  for (char c = '0'; c <= '9'; ++c) classes[static_cast<unsigned char>(c)] = kDigit;
  return classes;
}();
// The cast matters where char is signed: a byte above 127 would otherwise be a negative index.
bool is_space(char c) { return kCharClass[static_cast<unsigned char>(c)] == kSpace; }
bool is_digit(char c) { return kCharClass[static_cast<unsigned char>(c)] == kDigit; }

using Block = std::vector<std::string>;

// A line together with its place in the file, counted from 1, so that problems found after the
// text has moved into a block can still name the line.
struct SourceLine {
  std::string text;
  int number;
};

// One question as the passage file gives it. A topic or best of 0 means not given, which
// check_question reports. The choices and explanations stand in file order, so index c belongs to
// answer c + 1.
struct Question {
  int number = 0;  // K, 1..15
  int line = 0;    // of its =question directive
  int topic = 0;
  int best = 0;
  Block text;
  std::vector<Block> choices, explains;
  // A block that gets no text lines adds no entry, so these lists can be shorter than the blocks;
  // check_question tests the index before it uses them.
  std::vector<int> choice_lines, explain_lines;  // source line of each block's first text line
  Block hint;
  int hint_line = 0;
  // Tells a =hint without text from a missing one, which an empty block alone could not.
  bool has_hint = false;
  bool has_text = false;
};

struct Passage {
  std::string title;
  bool has_title = false;
  Block text;
  // Stays 0 until the block gets its first line, blank or not.
  int text_line = 0;
  bool has_passage = false;
  std::vector<Question> questions;
};

// Reads and checks the sources and holds the finished files in memory. Problems are collected and
// reading goes on where it can, so that one run shows the author as many as possible; build_course
// looks at the list before anything reaches the disk.
struct Builder {
  Problems problems;
  std::map<std::string, std::string> out;  // file name -> bytes
  // Both arrays are indexed by the test's question number, with slot 0 unused. Questions that a
  // short last passage lacks keep 0.
  std::array<int, course::kQuestions + 1> best{};
  std::array<int, course::kQuestions + 1> topic{};

  void add(const std::string& file, int line, std::string message) {
    problems.push_back({file, line, std::move(message)});
  }

  // The source's lines, checked for ASCII; a CR before the line end is dropped.
  std::optional<std::vector<SourceLine>> source_lines(const std::filesystem::path& path) {
    // The bytes are read before the kind of file is tested, and either failure counts as missing.
    // The error code overload keeps a path that can't be looked up from throwing.
    const std::optional<std::string> bytes = read_bytes(path.string());
    std::error_code ec;
    if (!bytes || !std::filesystem::is_regular_file(path, ec)) {
      add(path.string(), 0, "missing");
      return std::nullopt;
    }
    // Split as getline splits: at each LF, with a last line that lacks one.
    const std::string& text = *bytes;
    std::vector<SourceLine> lines;
    std::size_t at = 0;
    // A text ending in a line feed has no empty line after it: "a\nb" and "a\nb\n" both give two
    // lines, and an empty file gives none.
    for (int n = 1; at < text.size(); ++n) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + at, end - at);
      at = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      for (const char c : line) {
        const unsigned char u = static_cast<unsigned char>(c);
        // One report for a line is enough, hence the break. The line is still kept below, so the
        // numbering and the checks that follow go on undisturbed.
        if (u < 32 || u > 126) {
          add(path.string(), n, "not plain ASCII text (tabs and control characters included)");
          break;
        }
      }
      lines.push_back({std::string(line), n});
    }
    return lines;
  }

  // Drops lines at the end that are empty or hold nothing but spaces. Blank lines at the start and
  // in between stay, so a block's first line number plus an index still gives the right source
  // line.
  static void trim_block(Block& b) {
    while (!b.empty() && b.back().find_first_not_of(' ') == std::string::npos) b.pop_back();
  }

  // The limit keeps the conversion to int exact. Callers test their own narrower range and report
  // the problem, as nothing is reported here.
  static std::optional<int> number_argument(const std::string& arg) {
    const std::optional<long long> n = parse_number(arg);
    if (!n || *n < 0 || *n > 9999) return std::nullopt;
    return static_cast<int>(*n);
  }

  // Where the text lines that follow a directive go while a passage file is read.
  struct PassageReader {
    std::string file;
    Passage passage;
    // Null while no block is open; a nonblank text line is then a problem.
    Block* block = nullptr;
    std::vector<int>* block_lines = nullptr;  // the source line of each block's first text line
    // For the blocks that occur once, the passage text and the hint. Choices and explanations use
    // block_lines instead.
    int* first_line = nullptr;
    bool seen_directive = false;
  };

  // The question that a directive belongs to is the last one begun. The pointer goes into the
  // vector, so it holds only until the next =question is added.
  Question* current_question(PassageReader& r, int n, const std::string& directive) {
    if (r.passage.questions.empty()) {
      add(r.file, n, directive + " before the first =question");
      return nullptr;
    }
    return &r.passage.questions.back();
  }

  // Takes the line's text when it goes into a block.
  void text_line(PassageReader& r, SourceLine& l) {
    const std::string& t = l.text;
    const bool blank = t.find_first_not_of(' ') == std::string::npos;
    if (!r.seen_directive) {
      // Ahead of the first directive, blank lines and lines starting with # are passed over as the
      // author's notes. Further down a # is ordinary text.
      if (!t.empty() && t[0] != '#' && !blank)
        add(r.file, l.number, "text before the first directive");
      return;
    }
    if (r.block == nullptr) {
      if (!blank) add(r.file, l.number, "text outside a block");
      return;
    }
    // Must come before the push: block_lines gets its entry while the block is still empty, and
    // first_line is taken from the first line alone.
    if (r.first_line != nullptr && *r.first_line == 0) *r.first_line = l.number;
    if (r.block_lines != nullptr && r.block->empty()) r.block_lines->push_back(l.number);
    // The text is moved out, and t refers to that same string, so nothing may read t after this.
    r.block->push_back(std::move(l.text));
  }

  // One directive line. False when the passage cannot be read further.
  bool directive(PassageReader& r, const SourceLine& l) {
    const std::string& t = l.text;
    r.seen_directive = true;
    const std::size_t space = t.find(' ');
    // Without a space the position is npos and substr takes the whole line, so a bare directive is
    // its own name.
    const std::string name = t.substr(0, space);
    std::string arg = space == std::string::npos ? "" : t.substr(space + 1);
    while (!arg.empty() && arg.back() == ' ') arg.pop_back();
    // Cleared before anything is added: a new question or choice can make its vector move its
    // elements, and these pointers would be left aiming at the old place. It also closes the block
    // for directives that take no text, such as =title and =topic.
    r.block = nullptr;
    r.block_lines = nullptr;
    r.first_line = nullptr;
    Passage& passage = r.passage;
    if (name == "=title") {
      if (passage.has_title) add(r.file, l.number, "a second =title");
      if (arg.empty() || arg.size() > kTitleChars)
        add(r.file, l.number, "the title is 1 to " + str(kTitleChars) + " characters");
      // Kept even when the length is wrong, so that parse_passage doesn't report a missing title
      // on top.
      passage.title = arg;
      passage.has_title = true;
    } else if (name == "=passage") {
      if (passage.has_passage) add(r.file, l.number, "a second =passage");
      passage.has_passage = true;
      r.block = &passage.text;
      r.first_line = &passage.text_line;
    } else if (name == "=question") {
      const std::optional<int> k = number_argument(arg);
      // A question's number follows from its position and the argument is merely compared with it:
      // after two questions the next must be =question 3.
      const int expected = static_cast<int>(passage.questions.size()) + 1;
      if (!k || *k != expected) add(r.file, l.number, "expected =question " + str(expected));
      if (expected > course::kQuestionsPerPassage) {
        add(r.file, l.number, "a passage has " + str(course::kQuestionsPerPassage) + " questions");
        // Giving up here drops the whole passage. The problem just added is what lets build_course
        // stop before it would use the missing passage.
        return false;
      }
      Question q;
      q.number = expected;
      q.line = l.number;
      passage.questions.push_back(q);
    } else if (name == "=topic" || name == "=best") {
      Question* q = current_question(r, l.number, name);
      const std::optional<int> v = number_argument(arg);
      // The two directives differ in their upper limit and in the field they set, so they share
      // the rest.
      const int high = name == "=topic" ? course::kTopics : course::kChoices;
      if (!v || *v < 1 || *v > high)
        add(r.file, l.number, name + " takes a number from 1 to " + str(high));
      // An argument that can't be read is stored as 0. The range has been checked by now even
      // where there is no question to store it in.
      if (q != nullptr) (name == "=topic" ? q->topic : q->best) = v.value_or(0);
    } else if (name == "=text") {
      Question* q = current_question(r, l.number, name);
      // True although the directive was refused: the rest of the file is still read for further
      // problems.
      if (q == nullptr) return true;
      if (q->has_text || !q->choices.empty())
        add(r.file, l.number, "=text comes once, before the choices");
      q->has_text = true;
      r.block = &q->text;
    } else if (name == "=choice" || name == "=explain") {
      Question* q = current_question(r, l.number, name);
      if (q == nullptr) return true;
      std::vector<Block>& blocks = name == "=choice" ? q->choices : q->explains;
      if (static_cast<int>(blocks.size()) == course::kChoices) {
        add(r.file, l.number, "a fifth " + name);
        // The block is still null here, so nonblank lines under the surplus directive are reported
        // too, as text outside a block.
        return true;
      }
      // The block is added first and its address taken afterwards, since adding may move the
      // others.
      blocks.emplace_back();
      r.block = &blocks.back();
      r.block_lines = name == "=choice" ? &q->choice_lines : &q->explain_lines;
    } else if (name == "=hint") {
      Question* q = current_question(r, l.number, name);
      if (q == nullptr) return true;
      if (q->has_hint) add(r.file, l.number, "a second =hint");
      q->has_hint = true;
      // The later hint replaces the earlier one instead of being joined to it.
      q->hint.clear();
      r.block = &q->hint;
      r.first_line = &q->hint_line;
    } else {
      add(r.file, l.number, "unknown directive " + name);
    }
    return true;
  }

  // The passage's marks @K} carry the question's place in the passage; the programs show the
  // test's question number, so each becomes @N} with N = question_number_of(p, K).
  std::string numbered_marks(const std::string& file, int n, int p, const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
      out += line[i];
      if (line[i] != '@') continue;
      std::size_t end = i + 1;
      while (end < line.size() && is_digit(line[end])) ++end;
      // An at sign without digits, or whose digits aren't closed by a brace, is ordinary markup
      // and stays as written.
      if (end == i + 1 || end >= line.size() || line[end] != '}') continue;
      const std::optional<int> k = number_argument(line.substr(i + 1, end - i - 1));
      if (!k || *k < 1 || *k > course::kQuestionsPerPassage) {
        add(file, n,
            "the mark @" + line.substr(i + 1, end - i - 1) +
                "} names no question; marks are @1} to @" + str(course::kQuestionsPerPassage) +
                "}, the question's =question number");
        // The number is left as it stands: the loop goes on after the at sign and copies the
        // digits like other text.
        continue;
      }
      out += str(course::question_number_of(p, *k));
      // One before the brace, because the loop's own step then lands on it.
      i = end - 1;
    }
    return out;
  }

  // The passage text as it is built: its marks numbered, each line measured as it will stand.
  void build_passage_text(const std::string& file, int p, Passage& passage) {
    // Trimmed first, so that blank lines at the end of the source count neither as text nor
    // against the limit.
    trim_block(passage.text);
    // Asked only when =passage was there; parse_passage has already reported its absence.
    if (passage.has_passage && passage.text.empty()) add(file, 0, "the passage has no text");
    if (static_cast<int>(passage.text.size()) + 1 > kPassageKeptLines)
      add(file, passage.text_line,
          "the passage has " + str(static_cast<int>(passage.text.size())) +
              " lines; with the title line at most " + str(kPassageKeptLines) + " are kept");
    for (std::size_t i = 0; i < passage.text.size(); ++i) {
      const int n = passage.text_line + static_cast<int>(i);
      std::string& t = passage.text[i];
      // Numbered before it is measured, since the test's question number can have more digits than
      // the mark it replaces.
      t = numbered_marks(file, n, p, t);
      if (static_cast<int>(t.size()) > kPassageLineChars)
        add(file, n,
            "line is " + str(static_cast<int>(t.size())) +
                " characters, markup and question numbers included; at most " +
                str(kPassageLineChars));
      if (std::string why = character_problem(t); !why.empty()) add(file, n, why);
    }
  }

  std::optional<Passage> parse_passage(const std::filesystem::path& path, int p) {
    PassageReader r;
    r.file = path.string();
    // Not const, because text_line moves the text out of the lines.
    auto lines = source_lines(path);
    if (!lines) return std::nullopt;
    for (SourceLine& l : *lines) {
      // An equals sign in the first column makes a directive wherever it stands, so a line of a
      // passage or choice can't begin with one.
      if (l.text.empty() || l.text[0] != '=')
        text_line(r, l);
      else if (!directive(r, l))
        return std::nullopt;
    }
    Passage& passage = r.passage;
    if (!passage.has_title) add(r.file, 0, "no =title");
    if (!passage.has_passage) add(r.file, 0, "no =passage");
    build_passage_text(r.file, p, passage);
    const int count = static_cast<int>(passage.questions.size());
    // The last passage may be short but not empty; the others need their full number.
    if (count < course::kQuestionsPerPassage && (p != course::kPassages || count == 0))
      add(r.file, 0,
          "has " + str(count) + " questions; a passage has " + str(course::kQuestionsPerPassage) +
              " (only passage 5 may stop early)");
    // More than a check: it also trims the blocks and notes the best answer and topic, so it has
    // to run before emit_bank and before the items file is put together.
    for (Question& q : passage.questions) check_question(r.file, p, q);
    return passage;
  }

  void check_question(const std::string& file, int p, Question& q) {
    const int number = course::question_number_of(p, q.number);
    const std::string which = "question " + str(q.number);
    if (q.topic == 0) add(file, q.line, which + " has no =topic");
    if (q.best == 0) add(file, q.line, which + " has no =best");
    // emit_bank reads four choices and four explanations by index without testing, so it depends
    // on this check and the next to have stopped the build.
    if (q.choices.size() != 4)
      add(file, q.line,
          which + " has " + str(static_cast<int>(q.choices.size())) + " choices; it needs 4");
    if (q.explains.size() != 4)
      add(file, q.line,
          which + " has " + str(static_cast<int>(q.explains.size())) + " explanations; it needs 4");
    if (!q.has_hint) add(file, q.line, which + " has no =hint");
    trim_block(q.text);
    for (Block& b : q.choices) trim_block(b);
    for (Block& b : q.explains) trim_block(b);
    trim_block(q.hint);
    // The question's text and its choices share one window, so their rows are added up and
    // compared with the limit once.
    int text_rows = static_cast<int>(q.text.size());
    for (std::size_t c = 0; c < q.choices.size(); ++c) {
      if (q.choices[c].empty())
        add(file, q.line, which + ": choice " + str(static_cast<int>(c) + 1) + " is empty");
      text_rows += static_cast<int>(q.choices[c].size());
      for (std::size_t i = 0; i < q.choices[c].size(); ++i) {
        const int n = c < q.choice_lines.size() ? q.choice_lines[c] + static_cast<int>(i) : q.line;
        // Measured as emit_bank writes it: a line of 40 characters becomes 43 with "A. " before
        // it, or three spaces on a choice's later lines.
        const int width = static_cast<int>(q.choices[c][i].size()) + 3;  // with its "A. " or indent
        if (width > kBankLineChars)
          add(file, n,
              "line is " + str(width) + " characters once lettered; at most " +
                  str(kBankLineChars));
        if (std::string why = character_problem(q.choices[c][i]); !why.empty()) add(file, n, why);
      }
    }
    // No line numbers are kept for the =text block, so its problems point to the =question line.
    for (const std::string& t : q.text) {
      if (static_cast<int>(t.size()) > kBankLineChars)
        add(file, q.line,
            which + ": a =text line is longer than " + str(kBankLineChars) + " characters");
      if (std::string why = character_problem(t); !why.empty())
        add(file, q.line, which + ": " + why);
    }
    if (text_rows > kTextLines)
      add(file, q.line,
          which + " takes " + str(text_rows) + " lines of text and choices; the window shows " +
              str(kTextLines));
    // Shared by the explanations and the hint. A first of 0 means that the block had no text line,
    // and the problem then points to the question.
    auto check_block = [&](const Block& b, int first, bool last_may_fill, const std::string& what) {
      if (b.empty() || static_cast<int>(b.size()) > kTutorialBlockLines)
        add(file, first == 0 ? q.line : first,
            which + ": " + what + " has " + str(static_cast<int>(b.size())) +
                " lines; it needs 1 to " + str(kTutorialBlockLines));
      for (std::size_t i = 0; i < b.size(); ++i) {
        const int n = first + static_cast<int>(i);
        // The allowance for a full line reaches width_problem for the block's last line alone, and
        // only where the caller grants it.
        std::string why = width_problem(b[i], kBlockColumns, i + 1 == b.size() && last_may_fill,
                                        "explanation window");
        // One problem for a line: the characters are looked at when the width is right.
        if (why.empty()) why = character_problem(b[i]);
        if (!why.empty()) add(file, n, why);
      }
    };
    // The allowance goes to the best answer's explanation, as it does to the hint below; the other
    // explanations don't get it.
    for (std::size_t c = 0; c < q.explains.size(); ++c)
      check_block(q.explains[c], c < q.explain_lines.size() ? q.explain_lines[c] : 0,
                  static_cast<int>(c) + 1 == q.best, "explanation " + str(static_cast<int>(c) + 1));
    check_block(q.hint, q.hint_line, true, "the hint");
    // Tested before best - 1 is used as an index, because a bad =best has been reported but its
    // value may still be stored.
    if (q.best >= 1 && q.best <= 4 && q.explains.size() == 4) {
      const int best_rows = static_cast<int>(q.explains[q.best - 1].size()) + 1;
      // The best answer's explanation is paired with each of the others in turn. With 6 lines for
      // the best and 5 for another, the pair takes 7 + 6 = 13 rows, a heading in each.
      for (int c = 0; c < 4; ++c)
        if (c != q.best - 1 &&
            best_rows + static_cast<int>(q.explains[c].size()) + 1 > kExplanationRows)
          add(file, q.line,
              which + ": explanations " + str(c + 1) + " and " + str(q.best) +
                  " (the best answer) with their headings take more than " + str(kExplanationRows) +
                  " rows");
    }
    // Noted for the items file under the test's number. A value out of range can get in here, but
    // the problem reported for it ends the build before the array is used.
    best[number] = q.best;
    topic[number] = q.topic;
  }

  // The passage file: line 1 the count and the title, then the text.
  void emit_passage(int p, const Passage& passage) {
    const int n = static_cast<int>(passage.text.size());
    std::string line1 = str(n);
    const int title_column = (kPassageLineChars - static_cast<int>(passage.title.size())) / 2;
    // At least one space, so that a long title can't run into the count.
    line1 += std::string(std::max(1, title_column - static_cast<int>(line1.size())), ' ') +
             passage.title;
    std::string text = line1 + "\n";
    for (const std::string& t : passage.text) text += t + "\n";
    out[course::passage_file_names[p]] = std::move(text);
  }

  void emit_bank(int p, const Passage& passage) {
    // The records are held back because the bank's first line carries their lengths and must be
    // written before them.
    std::vector<std::string> records;
    std::vector<int> lengths;
    for (const Question& q : passage.questions) {
      const int number = course::question_number_of(p, q.number);
      const int letters = letter_set_of(number);
      static const char* kLetters[2] = {"ABCD", "FGHJ"};
      // A copy, since the lettered choices are appended to it and the question itself is const.
      Block text = q.text;
      std::array<int, 4> row{};
      for (int c = 0; c < 4; ++c) {
        // The choice's first row within the text, counted from 0. With three lines of text and
        // choices of 1, 2, 1 and 1 lines the rows are 3, 4, 6 and 7, and text_lines becomes 8.
        row[c] = static_cast<int>(text.size());
        for (std::size_t i = 0; i < q.choices[c].size(); ++i)
          text.push_back(
              (i == 0 ? std::string(1, kLetters[letters][c]) + ". " : std::string("   ")) +
              q.choices[c][i]);
      }
      course::QuestionHeader header;
      header.text_lines = static_cast<int>(text.size());
      for (int c = 0; c < 4; ++c) {
        header.choice_expl_lines[c] = static_cast<int>(q.explains[c].size());
        header.choice_row[c] = row[c];
      }
      header.hint_lines = static_cast<int>(q.hint.size());
      header.question_number = number;
      header.best_answer = q.best;
      header.passage_number = p;
      header.letter_set = letters;
      header.topic_code = q.topic;
      std::string record = course::format_header(header) + "\n";
      // The length is counted in lines and starts at 1 for the header. With 8 text lines, 12 lines
      // of explanations and 2 of hint it comes to 23.
      int length = 1;
      auto put = [&](const Block& b) {
        for (const std::string& t : b) record += t + "\n";
        length += static_cast<int>(b.size());
      };
      // The header gives just the number of lines in each part, so the parts must follow in this
      // order: text with choices, the four explanations, the hint.
      put(text);
      for (const Block& b : q.explains) put(b);
      put(q.hint);
      records.push_back(record);
      lengths.push_back(length);
    }
    // Field k gives record k's length; a 0 after the last record ends a short bank.
    std::array<int, course::kLengthFields> lengths_field{};
    const int count = static_cast<int>(records.size());
    lengths_field[0] = count;
    for (int k = 1; k < course::kLengthFields; ++k)
      lengths_field[k] = k < count ? lengths[k - 1] : 0;
    const std::string length_line = course::format_fields(lengths_field);
    std::string text = length_line + "\nskipped\n";
    for (const std::string& r : records) text += r;
    out[course::bank_file_names[p]] = std::move(text);
  }

  // Joins the sections of one help source into a body and puts a line before it that tells where
  // each section starts and ends. The line numbers in that index are those of the finished file,
  // and sections may come in any order.
  void build_help(const std::filesystem::path& source, const HelpFileRule& rule) {
    const std::string file = source.string();
    auto lines = source_lines(source);
    if (!lines) return;
    std::array<int, course::kHelpSections> first{}, last{};
    std::array<bool, course::kHelpSections> seen{};
    Block body;  // file lines 2, 3, ...
    // Negative while no section is open; text lines are then passed over.
    int current = -1;
    // The bound on first keeps the trimming inside this section. If 10 body lines stood before it,
    // first is 12; with 5 more, the last two blank, the body shrinks to 13 and last is 14. A
    // section without text ends with last one below first.
    auto close_section = [&] {
      if (current < 0) return;
      // Trailing blank lines of the section are dropped; body line i is file line i + 2.
      while (!body.empty() && static_cast<int>(body.size()) + 1 >= first[current] &&
             body.back().find_first_not_of(' ') == std::string::npos)
        body.pop_back();
      last[current] = static_cast<int>(body.size()) + 1;
    };
    bool seen_directive = false;
    for (SourceLine& l : *lines) {
      const std::string& t = l.text;
      if (!t.empty() && t[0] == '=') {
        seen_directive = true;
        const std::size_t space = t.find(' ');
        const std::string name = t.substr(0, space);
        const std::optional<int> k =
            number_argument(space == std::string::npos ? "" : t.substr(space + 1));
        if (name != "=section" || !k || *k >= course::kHelpSections) {
          add(file, l.number, "expected =section 0 .. =section " + str(course::kHelpSections - 1));
          // The text under a bad directive is skipped until the next good one, so it isn't added
          // to the section before it.
          current = -1;
          continue;
        }
        // Has to come before current and first change, because it closes the section they still
        // describe.
        close_section();
        if (seen[*k]) add(file, l.number, "a second =section " + str(*k));
        seen[*k] = true;
        current = *k;
        first[current] = static_cast<int>(body.size()) + 2;
        continue;
      }
      if (!seen_directive) {
        if (!t.empty() && t[0] != '#' && t.find_first_not_of(' ') != std::string::npos)
          add(file, l.number, "text before the first =section");
        continue;
      }
      if (current < 0) continue;
      // Markup included; the checker then measures each line's visible width in its window.
      if (static_cast<int>(t.size()) > kHelpSourceChars)
        add(file, l.number,
            "line is " + str(static_cast<int>(t.size())) + " characters; at most " +
                str(kHelpSourceChars));
      if (std::string why = character_problem(t); !why.empty()) add(file, l.number, why);
      // Last in the loop, as t refers to the text that is moved away here.
      body.push_back(std::move(l.text));
    }
    // The last section has no directive after it to close it.
    close_section();
    std::array<int, course::kHelpIndexFields> index_fields{};
    // The first half of the fields holds the start lines and the second half the end lines. A
    // section that the source lacks has 0 in both.
    for (int n = 0; n < course::kHelpSections; ++n) {
      index_fields[n] = seen[n] ? first[n] : 0;
      index_fields[course::kHelpSections + n] = seen[n] ? last[n] : 0;
    }
    const std::string index = course::format_fields(index_fields);
    std::string text = index + "\n";
    for (const std::string& t : body) text += t + "\n";
    out[rule.name] = std::move(text);
  }

  // Reads the next header token of a PNM file, skipping white space and comments.
  static bool pnm_token(const std::string& bytes, std::size_t& pos, int& value) {
    // Goes round again after a comment, since more white space or another comment may follow it.
    for (;;) {
      while (pos < bytes.size() && is_space(bytes[pos])) ++pos;
      if (pos < bytes.size() && bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
        continue;
      }
      break;
    }
    // False at the end of the file or at something that isn't a digit; value is then left as it
    // was.
    if (pos >= bytes.size() || !is_digit(bytes[pos])) return false;
    long v = 0;
    while (pos < bytes.size() && is_digit(bytes[pos])) {
      // Capped so that a long run of digits can't overflow, while the digits are still read to the
      // end. The cap lies far above the largest grey level of 65535, so a capped number is refused
      // and not mistaken for a small one.
      v = std::min(v * 10 + (bytes[pos++] - '0'), 1'000'000L);
    }
    value = static_cast<int>(v);
    return true;
  }

  // A PNM picture's kind and header, read up to its first pixel.
  struct Pnm {
    char kind = 0;  // '1', '2' (plain), '4', '5' (raw)
    // Bitmaps have no maximum in their header and keep the 1.
    int width = 0, height = 0, maxval = 1;
    std::size_t pixels = 0;  // offset of the first pixel
    bool bitmap() const { return kind == '1' || kind == '4'; }
    bool raw() const { return kind == '4' || kind == '5'; }
  };

  std::optional<Pnm> read_pnm_header(const std::string& file, const std::string& b) {
    if (b.size() < 2 || b[0] != 'P' || (b[1] != '1' && b[1] != '2' && b[1] != '4' && b[1] != '5')) {
      add(file, 1, "not a PGM (P2, P5) or PBM (P1, P4) picture");
      return std::nullopt;
    }
    Pnm pnm;
    pnm.kind = b[1];
    std::size_t pos = 2;
    // The tokens must be read in this order, each from where the one before ended. For a bitmap
    // the third isn't asked for, as the next number would already be a pixel.
    if (!pnm_token(b, pos, pnm.width) || !pnm_token(b, pos, pnm.height) ||
        (!pnm.bitmap() && !pnm_token(b, pos, pnm.maxval))) {
      add(file, 1, "the picture's header is incomplete");
      return std::nullopt;
    }
    // The exact size is required, so the pixel loops and the row offsets can use the constants.
    if (pnm.width != platform::kPictureWidth || pnm.height != platform::kPictureHeight) {
      add(file, 1,
          "the picture is " + str(pnm.width) + " x " + str(pnm.height) + "; the logo is " +
              str(platform::kPictureWidth) + " x " + str(platform::kPictureHeight));
      return std::nullopt;
    }
    // A maximum of 0 would make build_logo divide by zero, and one above 65535 wouldn't fit the
    // two bytes of a raw pixel.
    if (pnm.maxval < 1 || pnm.maxval > 65535) {
      add(file, 1, "the maximum grey level is out of range");
      return std::nullopt;
    }
    // Exactly one character is passed: skipping white space as pnm_token does could swallow pixel
    // bytes that happen to look like it.
    if (pnm.raw()) ++pos;  // the single white space character after the header
    pnm.pixels = pos;
    return pnm;
  }

  // The value of pixel (x, y); plain pictures are read in order from pos, which moves on.
  static std::optional<int> pnm_pixel(const Pnm& pnm, const std::string& b, std::size_t& pos, int x,
                                      int y) {
    int v = 0;
    // Read digit by digit, because "0110" is four pixels here and pnm_token would take it for one
    // number.
    if (pnm.kind == '1') {  // plain bitmaps may run their digits together
      while (pos < b.size() && is_space(b[pos])) ++pos;
      if (pos >= b.size() || (b[pos] != '0' && b[pos] != '1')) return std::nullopt;
      return b[pos++] - '0';
    }
    if (pnm.kind == '2') return pnm_token(b, pos, v) ? std::optional<int>(v) : std::nullopt;
    const auto at_row = static_cast<std::size_t>(y);
    if (pnm.kind == '4') {
      // Each row of a raw bitmap is filled up to a whole byte, hence the rounding up.
      const std::size_t row_bytes = (platform::kPictureWidth + 7) / 8;
      const std::size_t at = pnm.pixels + at_row * row_bytes + static_cast<std::size_t>(x / 8);
      if (at >= b.size()) return std::nullopt;
      // The leftmost pixel is the highest bit. For x = 10 that is byte 1 of the row, shifted right
      // by 7 - 2 = 5.
      return (static_cast<unsigned char>(b[at]) >> (7 - x % 8)) & 1;
    }
    // Above 255 a pixel takes two bytes, the high one first: bytes 1 and 44 give 256 + 44 = 300.
    const bool wide = pnm.maxval > 255;
    const std::size_t at =
        pnm.pixels +
        (at_row * platform::kPictureWidth + static_cast<std::size_t>(x)) * (wide ? 2 : 1);
    // Tests the pixel's last byte, so that a file cut off in the middle of a two-byte value counts
    // as ended.
    if (at + (wide ? 1 : 0) >= b.size()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    return wide ? byte(at) * 256 + byte(at + 1) : byte(at);
  }

  void build_logo(const std::filesystem::path& source) {
    const std::string file = source.string();
    const std::optional<std::string> bytes = read_bytes(file);
    if (!bytes) {
      add(file, 0, "missing");
      return;
    }
    const std::string& b = *bytes;
    const std::optional<Pnm> pnm = read_pnm_header(file, b);
    if (!pnm) return;
    // Each grey level's colour, -1 for a level between the four: a division for each pixel would
    // cost more than the rest of its work.
    std::vector<signed char> colour_of;
    if (!pnm->bitmap()) {
      colour_of.resize(static_cast<std::size_t>(pnm->maxval) + 1);
      // For a maximum of 255 the levels 0, 85, 170 and 255 give colours 0 to 3, while 84 * 3 = 252
      // is no multiple and gives -1. If the maximum isn't divisible by 3, just 0 and the maximum
      // itself are left.
      for (int v = 0; v <= pnm->maxval; ++v)
        colour_of[static_cast<std::size_t>(v)] =
            static_cast<signed char>((v * 3) % pnm->maxval == 0 ? v * 3 / pnm->maxval : -1);
    }
    // Starts as zeros, because the pixels are put in with an or.
    std::string picture(platform::kPictureBytes, '\0');
    std::size_t pos = pnm->pixels;
    // Row by row and left to right: a plain picture has no offsets to compute, so pos reaches the
    // right pixel only in this order.
    for (int y = 0; y < platform::kPictureHeight; ++y) {
      for (int x = 0; x < platform::kPictureWidth; ++x) {
        const std::optional<int> v = pnm_pixel(*pnm, b, pos, x, y);
        if (!v) {
          add(file, 0, "the picture ends before pixel " + str(x) + ", " + str(y));
          return;
        }
        int colour;
        if (pnm->bitmap()) {
          colour = *v == 1 ? 0 : 3;  // black is the background
        } else {
          // The comparison with the maximum comes first, since a larger value would index past the
          // table.
          if (*v > pnm->maxval || colour_of[static_cast<std::size_t>(*v)] < 0) {
            add(file, 0,
                "pixel " + str(x) + ", " + str(y) + " has grey level " + str(*v) +
                    ", not one of the four levels 0, 1/3, 2/3 and 1 of " + str(pnm->maxval));
            return;
          }
          colour = colour_of[static_cast<std::size_t>(*v)];
        }
        // Pixels share bytes, so the new bits are joined to those already in the byte. The shift
        // for x puts the colour in its own place.
        char& cell = picture[platform::picture_offset(x, y)];
        cell = static_cast<char>(static_cast<unsigned char>(cell) |
                                 (colour << platform::picture_shift(x)));
      }
    }
    // Reached when the whole picture has been read; the early returns above leave no half-made
    // picture behind.
    out["orqlogo.pic"] = std::move(picture);
  }
};

}  // namespace

// Works in stages, with a stop for problems after each: read and check the sources, lay out the
// files in memory, look at the places they will go, write them, then check the finished folder. An
// empty list returned means success.
Problems build_course(const std::filesystem::path& source, const std::filesystem::path& out_dir,
                      const BuildOptions& options) {
  Builder builder;
  // Indexed by passage number from 1. A passage stays empty only when parse_passage has also added
  // a problem, so past the check below the values can be used without a test.
  std::array<std::optional<Passage>, course::kPassages + 1> passages;
  for (int p = 1; p <= course::kPassages; ++p)
    passages[p] = builder.parse_passage(source / ("passage" + str(p) + ".txt"), p);
  for (const HelpFileRule& rule : help_file_rules) {
    std::string base = rule.name;
    // The source has the name of the course file up to its first dot, with .txt after it.
    base = base.substr(0, base.find('.'));
    builder.build_help(source / "help" / (base + ".txt"), rule);
  }
  builder.build_logo(source / "logo.pgm");
  // Looked at after every source has been read, so the author gets the problems of all of them
  // together.
  if (!builder.problems.empty()) return builder.problems;

  for (int p = 1; p <= course::kPassages; ++p) {
    builder.emit_passage(p, *passages[p]);
    builder.emit_bank(p, *passages[p]);
  }
  std::string items = "ORQ ENGLISH ITEMS\n";
  // One digit for each question of the test, the best answers first and the topics after them on
  // the same line. A question that the last passage lacks is written as 0.
  for (int q = 1; q <= course::kQuestions; ++q) items += static_cast<char>('0' + builder.best[q]);
  for (int q = 1; q <= course::kQuestions; ++q) items += static_cast<char>('0' + builder.topic[q]);
  builder.out["oe_orq.dat"] = items + "\n";
  // A fresh record with no name yet: the menu starts from it, and Clear Score File takes the name.
  builder.out[course::kScoreFileName] =
      course::format_scores(course::cleared_record(""), course::ScoreWriter::kClear);

  // The student's answers outlive a rebuild of the course files around them.
  std::error_code ec;
  const std::filesystem::path score = out_dir / course::kScoreFileName;
  // symlink_status doesn't follow links, so a link counts as present even if it leads nowhere. A
  // status that can't be found out isn't not_found either, and the file is then left alone as
  // well.
  if (!options.fresh_score &&
      std::filesystem::symlink_status(score, ec).type() != std::filesystem::file_type::not_found) {
    // Taken out of the set, so the score file is neither checked as a target below nor replaced.
    builder.out.erase(course::kScoreFileName);
    if (options.notes != nullptr)
      *options.notes
          << escaped(score.string())
          << ": kept as it is, with whatever work it holds (--fresh-score writes a blank one)\n";
  }
  // Nothing is written through a link: it could lead out of the folder. Every file is checked
  // before the first is written, so a refused build leaves the folder as it was.
  for (const auto& [name, bytes] : builder.out) {
    const std::filesystem::path path = out_dir / name;
    // A target that doesn't exist yet passes both tests; a folder or device under a course file's
    // name is refused.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (std::filesystem::is_symlink(status))
      builder.add(path.string(), 0, "is a link; the course files are not written through links");
    else if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
      builder.add(path.string(), 0, "is not a regular file");
  }
  if (!builder.problems.empty()) return builder.problems;
  // An existing folder is no error here. It comes after the checks, so a refused build doesn't
  // even make the folder.
  std::filesystem::create_directories(out_dir, ec);
  if (ec) return {{out_dir.string(), 0, "cannot be made: " + ec.message()}};
  // Each file is replaced whole, so a reader (a program running in the folder) sees the old file
  // or the new one, never a part. The author's own folder decides: a read-only file is replaced
  // too, and a link that turns up after the check above is still never written through.
  // All are written and flushed before the first is renamed, so that one flush of the folder
  // serves them all.
  std::vector<platform::FileToStore> files;
  for (const auto& [name, bytes] : builder.out) files.push_back({(out_dir / name).string(), bytes});
  std::string failed;
  // On failure the name of the file at fault comes back in failed and becomes the problem's file.
  if (platform::replace_files(files, &failed) != platform::StoreResult::kStored)
    builder.add(failed, 0, "cannot be written");
  if (!builder.problems.empty()) return builder.problems;
  // The files are read back from the folder and held against the course rules, so what is checked
  // includes a score file that was kept.
  return check_course(out_dir);
}

}  // namespace course_tool
