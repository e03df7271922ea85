#include "setup/dialogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

#include "common/byte_fields.h"
#include "common/cp437.h"
#include "setup/setup_console.h"
#include "tests/setup/setup_test_support.h"

namespace wn::setup {
namespace {

using test::lines;
using test::read_file;
using test::run_setup;
using test::Scratch;

namespace fs = std::filesystem;

// Every question answered yes, with an empty line and trailing words at a
// number question, a hexadecimal number and each range's ends.
std::string all_yes(const std::string& file) {
  return lines({"n",
                file,
                "The Test BBS",
                "",
                "10 more words",
                "$FF",
                "y",
                "2",
                "Yes",
                "16",
                "546",
                "y",
                "20",
                "n",
                "y",
                "5",
                "Gone fishing",
                "At the keyboard",
                "Y",
                "y",
                "10",
                "n",
                "y",
                "c:\\pcb\\gen\\blt15."});
}

// Every yes/no question answered no: no follow-up question is asked.
std::string all_no(const std::string& file) {
  // The script ends at the last callers question. The bulletin question is itself a follow-up of a
  // yes there, so it needs no answer here.
  return lines({"n", file, "No Frills BBS", "0", "0", "n", "1", "n", "n", "n", "n", "away", "home",
                "n", "n"});
}

// Both ends are included, so from == to checks a single byte.
bool all_zero(std::span<const uint8_t> b, size_t from, size_t to) {
  for (size_t i = from; i <= to; ++i)
    if (b[i] != 0) return false;
  return true;
}

TEST(SetupDialogue, EveryAnswerLandsWhereTheDoorReadsIt) {
  Scratch dir;
  auto s = std::make_unique<SetupRun>();
  const std::string file = dir.file("Wallnote.cnf");
  ASSERT_EQ(run_setup(*s, all_yes(file)).exit_code, 0);

  std::string bytes = read_file(file);
  ASSERT_EQ(bytes.size(), 1568u);
  std::span<const uint8_t> b(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(get_i16(b, 0), 10);                       // min_security
  EXPECT_EQ(get_pstring(b, 2, 255), "The Test BBS");  // bbs_name
  EXPECT_EQ(get_i16(b, 258), 2);                      // header_type
  EXPECT_EQ(b[260], 1);                               // force_graphics
  EXPECT_EQ(get_i16(b, 265), 16);                     // wall_size
  EXPECT_EQ(get_i16(b, 267), 10);                     // callers_shown
  EXPECT_EQ(b[269], 1);                               // show_stats
  EXPECT_EQ(b[270], 0);                               // show_local_callers
  EXPECT_EQ(b[271], 1);                               // show_callers
  EXPECT_EQ(b[272], 1);                               // make_bulletin
  EXPECT_EQ(get_pstring(b, 274, 255), "c:\\pcb\\gen\\blt15.");
  EXPECT_EQ(get_i16(b, 788), 546);  // entry_minutes
  EXPECT_EQ(b[790], 1);             // show_new_users
  EXPECT_EQ(get_i16(b, 791), 20);   // new_user_list_security
  EXPECT_EQ(get_i16(b, 793), 255);  // new_user_security
  EXPECT_EQ(b[1051], 0);            // ask_unvalidated
  EXPECT_EQ(b[1052], 1);            // show_wall
  EXPECT_EQ(get_pstring(b, 1053, 255), "Gone fishing");
  EXPECT_EQ(get_pstring(b, 1309, 255), "At the keyboard");
  EXPECT_EQ(b[1565], 1);           // pause_after_lists
  EXPECT_EQ(get_i16(b, 1566), 5);  // stats_design
  // No answer fills the reserved ranges.
  EXPECT_TRUE(all_zero(b, 261, 264));
  EXPECT_TRUE(all_zero(b, 273, 273));
  EXPECT_TRUE(all_zero(b, 530, 787));
  EXPECT_TRUE(all_zero(b, 795, 1050));
  // And the file is the record, whole.
  EXPECT_TRUE(std::equal(b.begin(), b.end(), s->config.bytes().begin()));
}

TEST(SetupDialogue, AsksEachQuestionInItsForm) {
  Scratch dir;
  auto s = std::make_unique<SetupRun>();
  const std::string file = dir.file("Wallnote.cnf");
  std::string transcript = run_setup(*s, all_yes(file)).transcript;

  // Lines starting with "~" are patterns: the texts of our own choosing.
  const std::vector<std::string> expected = {
      "Use custom font? [Y/N]: n",
      "Enter name of config file to create (the door reads WALLNOTE.CNF) ",
      "> " + file,
      "Enter your BBS name. ",
      "> The Test BBS",
      "Enter minimum security to use door. ",
      "> ",
      "10 more words",
      "Enter the new user security level. ",
      "> $FF",
      "Turn on graphics for all callers? [Y/N]: y",
      "Enter header type to use (1,2,3,4) ",
      "> 2",
      "Show wallnotes? [Y/N]: Yes",
      "Enter number of wallnotes to show (ex. 16): ",
      "> 16",
      "How many minutes would you like to add to user's time",
      "for entering a wallnote? (0 For None). ",
      "> 546",
      "Show new users waiting to be validated? [Y/N]: y",
      "Enter the security level to show new users to: 20",
      "Ask unvalidated users if they want to hang up or continue? [Y/N]: n",
      "Show stat screen? [Y/N]: y",
      "",
      " Submit a Stat Menu and it'll be added here.",
      "",
      "~  1 - [^ ].* ∙ [^ ].*",
      "~  2 - [^ ].* ∙ [^ ].*",
      "~  3 - [^ ].* ∙ [^ ].*",
      "~  4 - [^ ].* ∙ [^ ].*",
      " [5]- Randomly selects from the above ",
      "",
      "Enter Stats Screen type to use (1-5) ",
      "> 5",
      "",
      "SysOp N0T home string. ",
      "~Example : .+",
      "> Gone fishing",
      "SysOp home string. ",
      "~Example : .+",
      "> At the keyboard",
      "Show \"Press [Enter]:\" after last callers/new users? [Y/N]:Y",
      "Show last callers? [Y/N]: y",
      "Enter number of last callers to show (ex. 10) ",
      "> 10",
      "Show local callers? [Y/N]: n",
      "Create bulletin? [Y/N]: y",
      "Enter filename for bulletin to create (c:\\pcb\\gen\\blt15.) ",
      "> c:\\pcb\\gen\\blt15.",
      " " + cp437_to_utf8(std::string(69, '\xC4')),
      " End of Line.",
      "",
  };
  std::vector<std::string> got;
  std::istringstream in(transcript);
  for (std::string line; std::getline(in, line);) got.push_back(line);
  ASSERT_EQ(got.size(), expected.size()) << transcript;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].starts_with("~"))
      EXPECT_TRUE(std::regex_match(got[i], std::regex(expected[i].substr(1))))
          << i << ": " << got[i];
    else
      EXPECT_EQ(got[i], expected[i]) << i;
  }
}

TEST(SetupDialogue, NoSkipsTheFollowUpQuestionsAndLeavesTheirFieldsZero) {
  struct Case {
    const char* name;
    // A plain function pointer, which takes all_no as well as a lambda without captures.
    std::string (*script)(const std::string& file);
    // Whether last callers was answered yes; it decides the expected bytes 267, 270 and 271 below.
    bool callers;
  };
  const Case cases[] = {
      {"every answer no", all_no, false},
      {"last callers yes, bulletin no",
       [](const std::string& file) {
         return lines({"n", file, "No Frills BBS", "0", "0", "n", "1", "n", "n", "n", "n", "away",
                       "home", "n", "y", "12", "y", "n"});
       },
       true},
  };
  for (const Case& c : cases) {
    Scratch dir;
    auto s = std::make_unique<SetupRun>();
    const std::string file = dir.file("WALLNOTE.CNF");
    auto o = run_setup(*s, c.script(file));
    ASSERT_EQ(o.exit_code, 0) << c.name;
    // These are parts of the follow-up texts. AsksEachQuestionInItsForm expects the same wording
    // when they are asked, so a changed text fails there instead of passing unnoticed here.
    for (const char* skipped :
         {"Enter number of wallnotes", "How many minutes", "show new users to",
          "Submit a Stat Menu", "Enter Stats Screen", "Enter filename for bulletin"})
      EXPECT_EQ(o.transcript.find(skipped), std::string::npos) << c.name << ": " << skipped;

    std::string bytes = read_file(file);
    ASSERT_EQ(bytes.size(), 1568u) << c.name;
    std::span<const uint8_t> b(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_TRUE(all_zero(b, 265, 266)) << c.name;    // wall_size
    EXPECT_TRUE(all_zero(b, 788, 789)) << c.name;    // entry_minutes
    EXPECT_TRUE(all_zero(b, 791, 792)) << c.name;    // new_user_list_security
    EXPECT_TRUE(all_zero(b, 1566, 1567)) << c.name;  // stats_design
    // The range also takes in the reserved byte 273 and runs to the end of the bulletin name, 274
    // + 256 - 1 = 529.
    EXPECT_TRUE(all_zero(b, 272, 529)) << c.name;    // make_bulletin, bulletin_file
    EXPECT_EQ(b[271], c.callers ? 1 : 0) << c.name;
    EXPECT_EQ(get_i16(b, 267), c.callers ? 12 : 0) << c.name;
    EXPECT_EQ(b[270], c.callers ? 1 : 0) << c.name;
    EXPECT_EQ(get_pstring(b, 2, 255), "No Frills BBS") << c.name;
    EXPECT_EQ(get_pstring(b, 1309, 255), "home") << c.name;
  }
}

// In a script the lines after a wrong answer were meant for later
// questions: the run stops at it, naming the question and what it allows.
TEST(SetupDialogue, AScriptedAnswerNotAllowedStopsNamingTheQuestionAndWritesNothing) {
  struct Case {
    std::vector<std::string> answers;  // after the font and the file name
    const char* question;
    const char* allowed;
  };
  const Case cases[] = {
      {{"BBS", "", "12abc"}, "Enter minimum security to use door.", "from 0 to 255"},
      {{"BBS", "99999999999"}, "Enter minimum security to use door.", "from 0 to 255"},
      {{"BBS", "10", "-3"}, "Enter the new user security level.", "from 0 to 255"},
      {{"BBS", "10", "5", "y", "7"}, "Enter header type to use (1,2,3,4)", "from 1 to 4"},
      {{"BBS", "10", "5", "y", "1", "y", "40"}, "show (ex. 16):", "from 0 to 39"},
      {{"BBS", "10", "5", "y", "1", "y", "16", "70000"}, "(0 For None).", "from 0 to 546"},
      {{"BBS", "10", "5", "y", "1", "n", "n", "n", "y", "9"}, "Stats Screen", "from 1 to 5"},
      {{"BBS", "10", "5", "y", "1", "n", "n", "n", "n", "a", "h", "n", "y", "20"},
       "last callers to show",
       "from 1 to 19"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    Scratch dir;
    auto s = std::make_unique<SetupRun>();
    const std::string file = dir.file("WALLNOTE.CNF");
    std::string script = lines({"n", file});
    for (const auto& a : c.answers) script += a + "\n";
    auto o = run_setup(*s, script + lines({"5", "y", "y", "y"}));
    EXPECT_EQ(o.exit_code, kBadAnswer);
    EXPECT_NE(s->stop_message.find("\"" + c.answers.back() + "\""), std::string::npos)
        << s->stop_message;
    EXPECT_NE(s->stop_message.find(c.question), std::string::npos) << s->stop_message;
    EXPECT_NE(s->stop_message.find(std::string("a number ") + c.allowed), std::string::npos)
        << s->stop_message;
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST(SetupDialogue, AnswersThatEndEarlyWriteNothing) {
  Scratch dir;
  const std::string file = dir.file("WALLNOTE.CNF");
  const std::string full = all_yes(file);
  // Cut after the first answer, inside the stat questions, and before the
  // very last answer (which a full run needs).
  for (size_t answers_kept : {1, 15, 23}) {
    std::string script;
    std::istringstream in(full);
    std::string line;
    // getline removes the line feed and it is added again, so each cut script ends with a complete
    // line.
    for (size_t i = 0; i < answers_kept && std::getline(in, line); ++i) script += line + "\n";
    auto s = std::make_unique<SetupRun>();
    auto o = run_setup(*s, script);
    EXPECT_EQ(o.exit_code, kExitEndOfAnswers) << answers_kept;
    EXPECT_FALSE(s->stop_message.empty()) << answers_kept;
    EXPECT_FALSE(fs::exists(file)) << answers_kept;
  }
  // The last line may lack its line end.
  std::string unfinished = full.substr(0, full.size() - 1);
  auto s = std::make_unique<SetupRun>();
  // Input that ends after some text still counts as an answer; only an end with nothing typed
  // stops the run.
  EXPECT_EQ(run_setup(*s, unfinished).exit_code, 0);
  EXPECT_EQ(s->config.bulletin_file(), "c:\\pcb\\gen\\blt15.");
}

// A record there is what the questions offer: Enter keeps each setting,
// the settings behind a "no" included, and an answer changes only its own.
TEST(SetupDialogue, AnExistingRecordIsChangedOneAnswerAtATime) {
  Scratch dir;
  const std::string file = dir.file("WALLNOTE.CNF");
  auto first = std::make_unique<SetupRun>();
  ASSERT_EQ(run_setup(*first, all_yes(file)).exit_code, 0);
  const std::string before = read_file(file);

  // Typed in another case, the name still finds the record. Every yes/no
  // question that has follow-ups is kept by Enter, so all of them come.
  auto s = std::make_unique<SetupRun>();
  std::vector<std::string> keep(24, "");
  keep[0] = "n";
  keep[1] = dir.file("Wallnote.cnf");
  keep[3] = "12";  // minimum security
  std::string script;
  for (const auto& a : keep) script += a + "\n";
  auto o = run_setup(*s, script);
  ASSERT_EQ(o.exit_code, 0) << o.transcript;
  EXPECT_NE(o.transcript.find("Enter your BBS name. (now The Test BBS) \n> \n"), std::string::npos)
      << o.transcript;
  EXPECT_NE(o.transcript.find("Show wallnotes? [Y/N]: (now Y) \n"), std::string::npos);
  EXPECT_NE(o.transcript.find("Enter Stats Screen type to use (1-5) (now 5) \n"),
            std::string::npos);
  std::string after = read_file(file);
  ASSERT_EQ(after.size(), 1568u);
  EXPECT_EQ(after[0], 12);
  after[0] = before[0];
  EXPECT_EQ(after, before);
  // Nothing else is left behind in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A file of that name that is not a record (the wall, typed by mistake) is
// left alone; a script stops before the first question about the record.
TEST(SetupDialogue, AFileThatIsNotARecordIsLeftAlone) {
  struct Case {
    const char* name;
    std::string contents;
    const char* said;
  };
  const Case cases[] = {
      {"WALLNOTE.DAT", "A note\r\nAnother note\r\n", "is the door's wall, 22 bytes"},
      {"OTHER.CNF", std::string(5000, 'x'), "is a file, 5000 bytes"},
      {"TEXT.CNF", std::string(1568, 'x'), "is a file, 1568 bytes"},
  };
  for (const Case& c : cases) {
    Scratch dir;
    { std::ofstream(dir.file(c.name), std::ios::binary) << c.contents; }
    auto s = std::make_unique<SetupRun>();
    auto o = run_setup(*s, all_no(dir.file(c.name)));
    EXPECT_EQ(o.exit_code, kExitNotARecord) << c.name;
    EXPECT_NE(s->stop_message.find(c.said), std::string::npos) << s->stop_message;
    EXPECT_NE(s->stop_message.find(dir.file(c.name)), std::string::npos) << s->stop_message;
    EXPECT_EQ(o.transcript.find("BBS name"), std::string::npos) << c.name;
    EXPECT_EQ(read_file(dir.file(c.name)), c.contents) << c.name;
  }
}

// Found when the name is given, before the record's questions, and said
// with the file and its directory.
TEST(SetupDialogue, AFileThatCannotBeCreatedStopsWithItsDosError) {
  Scratch dir;
  fs::create_directory(dir.file("sub"));
  struct Case {
    std::string name;
    int code;
    std::string said;
  };
  const Case cases[] = {
      {dir.file("missing/WALLNOTE.CNF"), 3, "there is no directory " + dir.file("missing")},
      {dir.file("sub"), 5, "(" + dir.file("sub") + ") is a directory"},
      {"", 3, "no file name was given"},
  };
  for (const Case& c : cases) {
    auto s = std::make_unique<SetupRun>();
    auto o = run_setup(*s, all_no(c.name));
    EXPECT_EQ(o.exit_code, c.code) << c.name;
    EXPECT_NE(s->stop_message.find(c.said), std::string::npos) << s->stop_message;
    EXPECT_EQ(o.transcript.find("BBS name"), std::string::npos) << c.name;
  }
  EXPECT_FALSE(fs::exists(dir.file("missing")));
  EXPECT_TRUE(fs::is_empty(dir.file("sub")));
}

TEST(SetupDialogue, LongAndBinaryAnswersAreKeptAsTyped) {
  Scratch dir;
  // 79 characters of name are kept; the rest of the typed name is dropped.
  std::string kept = dir.path() + "/";
  // Pads the path to exactly 79 characters. The subtraction is unsigned, so the scratch path with
  // its slash must not be longer than that.
  kept += std::string(79 - kept.size(), 'n');
  const std::string typed = kept + "-dropped";
  std::string long_name(500, 'B');
  // Index 126 is the first character beyond the 126 that are kept. A limit one too high would let
  // the X into the name.
  long_name[126] = 'X';
  // Control codes and high bytes that are not editing keys; they must reach the record without any
  // conversion.
  const std::string binary = "\x01\x07\xB0\xDB\xFF";
  auto s = std::make_unique<SetupRun>();
  // In the last text answer the backspace turns abc into ab, d makes it abd, Esc clears the line,
  // and only "home" remains.
  auto o = run_setup(*s, lines({"n", typed, long_name, "1", "1", "n", "1", "n", "n", "n", "n",
                                binary, "abc\bd\x1bhome", "n", "n"}));
  ASSERT_EQ(o.exit_code, 0);
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(typed));
  EXPECT_EQ(s->config.bbs_name(), std::string(126, 'B'));
  EXPECT_EQ(s->config.sysop_away_text(), binary);
  EXPECT_EQ(s->config.sysop_home_text(), "home");
}

TEST(SetupDialogue, ScreenShowsEachPictureWithTheQuestionsBelowIt) {
  Scratch dir;
  const std::string file = dir.file("WALLNOTE.CNF");
  using platform::Cell;

  // Stopped at the first number question: the banner and the text under it.
  auto s = std::make_unique<SetupRun>();
  ASSERT_EQ(run_setup(*s, lines({"n", file, "The Test BBS"})).exit_code, kExitEndOfAnswers);
  EXPECT_EQ(s->screen.cell(1, 1).ch, 0xDA);
  EXPECT_EQ(s->screen.cell(76, 3).ch, 0xD9);
  EXPECT_EQ(s->screen.row_trimmed(4), "");
  EXPECT_EQ(s->screen.row_trimmed(5),
            "Enter name of config file to create (the door reads WALLNOTE.CNF)");
  EXPECT_EQ(s->screen.cell(1, 5), (Cell{'E', 0x09}));
  EXPECT_EQ(s->screen.row_trimmed(6), "> " + file);
  EXPECT_EQ(s->screen.row_trimmed(8), "> The Test BBS");
  EXPECT_EQ(s->screen.row_trimmed(9), "Enter minimum security to use door.");

  // Stopped at the header type: the menu, cleared in dark grey, and the
  // question on row 16.
  s = std::make_unique<SetupRun>();
  ASSERT_EQ(run_setup(*s, lines({"n", file, "BBS", "1", "1", "n"})).exit_code, kExitEndOfAnswers);
  EXPECT_EQ(s->screen.cell(3, 3).ch, '1');
  EXPECT_EQ(s->screen.cell(3, 13).ch, '4');
  EXPECT_EQ(s->screen.cell(80, 15), (Cell{' ', 0x08}));
  EXPECT_EQ(s->screen.row_trimmed(16), "Enter header type to use (1,2,3,4)");
  EXPECT_EQ(s->screen.cell(1, 16).attr, 0x09);
  EXPECT_EQ(s->screen.row_trimmed(17), ">");
}

TEST(SetupDialogue, EndsInDarkGreyThenLightGreyWithoutPictureTextInTheTranscript) {
  Scratch dir;
  auto s = std::make_unique<SetupRun>();
  auto o = run_setup(*s, all_no(dir.file("WALLNOTE.CNF")));
  ASSERT_EQ(o.exit_code, 0);
  // The rule, " End of Line." and an empty line, the cursor below them.
  int row = s->screen.cursor_row();
  // The screen holds the code page 437 byte 0xC4 itself, while the transcript has the same rule
  // converted to UTF-8.
  EXPECT_EQ(s->screen.row_trimmed(row - 3), " " + std::string(69, '\xC4'));
  EXPECT_EQ(s->screen.row_trimmed(row - 2), " End of Line.");
  // Column 2, because the text starts with a blank and the E stands there.
  EXPECT_EQ(s->screen.cell(2, row - 2).attr, 0x08);
  EXPECT_EQ(s->screen.row_trimmed(row - 1), "");
  // The colour left set for whatever is written next, not that of a cell already drawn.
  EXPECT_EQ(s->screen.attribute(), 0x07);
  // Without a terminal the pictures and colours stay out of the text.
  EXPECT_EQ(o.transcript.find("Wallnotes"), std::string::npos);
  // An escape character would mean that terminal colour or cursor sequences had leaked into plain
  // output.
  EXPECT_EQ(o.transcript.find('\x1b'), std::string::npos);
  // A box corner is looked for, since the closing rule puts horizontal line characters into the
  // transcript legitimately.
  EXPECT_EQ(o.transcript.find(cp437_to_utf8("\xDA")), std::string::npos);
}

}  // namespace
}  // namespace wn::setup
