/*
 * Checks how one line of a translation file is split, and how a typed command is looked up in such
 * a file and then replaced, answered with a shown file or run as a program. The fixture's write()
 * lays the files down; translate() puts the typed text into the door's command buffer, runs the
 * translation and returns what the buffer holds afterwards. Programs leave their traces as files
 * in the test's directory or on the caller's line. That directory is made current first, because
 * the translation file and the files it shows are named without a path.
 */
#include "console/command_translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/environment.h"
#include "tests/support/env_setting.h"
#include "tests/support/virtual_caller.h"
#include "tests/terminal/input_harness.h"

namespace wn::test {
namespace {

// A level, a word and the rest, split at blanks, tabs or commas. With commas the translation keeps
// its inner blank ("WALL NOW"), a semicolon ends the line, and a level and word alone give an
// empty translation.
TEST(TranslationLine, Parts) {
  struct Case {
    std::string line;
    std::optional<TranslationLine> want;
  } cases[] = {
      {"20 FILES DISP-FILES.TXT", TranslationLine{20, "FILES", "DISP-FILES.TXT"}},
      {"  10\tQ   G  ; quit means goodbye", TranslationLine{10, "Q", "G"}},
      {"5,W,WALL NOW", TranslationLine{5, "W", "WALL NOW"}},
      {"; 20 FILES DISP-FILES.TXT", std::nullopt},
      {"   ", std::nullopt},
      {"30 LONELY", TranslationLine{30, "LONELY", ""}},
  };
  for (const Case& c : cases) {
    auto got = parse_translation_line(c.line);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.line;
    // Both sides are empty here, so there are no parts to compare and got must not be
    // dereferenced.
    if (!got) continue;
    EXPECT_EQ(got->level, c.want->level) << c.line;
    EXPECT_EQ(got->word, c.want->word) << c.line;
    EXPECT_EQ(got->translation, c.want->translation) << c.line;
  }
}

// A caller at a command prompt, in a directory holding the translation file,
// the files it shows and an empty download-security list.
class TranslationTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    home_ = platform::current_directory();
    ASSERT_TRUE(platform::change_directory(dir_.string()));
    write("DLSEC", "");
    door().host.pcb.download_security = "DLSEC";
    door().host.no_pause = true;
  }
  // The start directory comes back before the base class cleans up, so later tests resolve
  // relative names as before.
  void TearDown() override {
    platform::change_directory(home_);
    InputTest::TearDown();
  }
  void write(const std::string& name, const std::string& body) {
    std::ofstream(dir_ / name, std::ios::binary) << body;
  }
  std::string translate(const std::string& typed) {
    door().in.command_buffer = typed;
    translate_command(door(), "PROXMORE");
    return door().in.command_buffer;
  }

  std::string home_;
  // A member, so it is set before SetUp runs and holds for the whole test.
  EnvSetting nosave_{"NOSAVE", "1"};
};

// The entry's level is the least security that may use it: at 20 FILES shows the file and leaves
// NEXT, at 10 the word stays as typed. Words after the matched one are kept, so "Q Y" becomes "G
// Y".
TEST_F(TranslationTest, WordsBySecurityAndLanguage) {
  write("PROXMORE",
        ";20 FILES DISP-SECRET.TXT\r\n"
        "20 FILES DISP-FILES.TXT NEXT ; the file list\r\n"
        "10 Q G\r\n");
  write("PROXMORE.SPA", "10 Q ADIOS\r\n");
  write("FILES.TXT", "the files\r\n");
  write("SECRET.TXT", "secret\r\n");
  struct Case {
    int16_t security;
    std::string language, typed, buffer, shown;
  } cases[] = {
      {20, "", "FILES", "NEXT", "the files"},
      {10, "", "FILES", "FILES", ""},
      {10, "", "Q Y", "G Y", ""},
      {10, ".SPA", "Q", "ADIOS", ""},
      {10, ".ENG", "Q", "G", ""},  // no such variant: the plain file
      {99, "", "NOTHING", "NOTHING", ""},
  };
  for (const Case& c : cases) {
    door().host.security = c.security;
    door().host.caller_language = c.language;
    // Drops output left from before, so that out below holds this case alone.
    sent();
    EXPECT_EQ(translate(c.typed), c.buffer) << c.typed << " at " << c.security;
    const std::string out = sent();
    if (c.shown.empty()) {
      EXPECT_EQ(out.find("the files"), std::string::npos) << c.typed;
    } else {
      EXPECT_NE(out.find(c.shown), std::string::npos) << c.typed;
    }
    // The commented-out entry stands first in the file and would win if it were taken as an entry.
    EXPECT_EQ(out.find("secret"), std::string::npos);
  }
}

TEST_F(TranslationTest, ExecPassesTheCallersWordsAsArgumentsOnly) {
  // The sysop's own text is shell syntax (the redirection); a macro's
  // value and the caller's words are not.
  write("PROXMORE", "10 RUN EXEC-printf '[%s]' @USER@ >ARGS.TXT\r\n");
  door().host.security = 10;
  door().host.caller_full_name = "EVE $(touch NAMED)";
  translate("RUN a; touch X $(id) `id` \"q\" 'r' <in >out |p && touch Y\nZ");
  // printf reuses its format for each further argument, so each pair of brackets is one argument.
  // The name stays whole despite its blank, the caller's words are split at blanks, and the
  // characters <, > and | are dropped from them; the line feed stays inside its word.
  EXPECT_EQ(
      read_file(dir_ / "ARGS.TXT"),
      "[EVE $(touch NAMED)][a;][touch][X][$(id)][`id`][\"q\"]['r'][in][out][p][&&][touch][Y\nZ]");
  // These files would exist if the shell had run or redirected what came from the caller or the
  // name.
  for (const char* made : {"X", "Y", "NAMED", "out"})
    EXPECT_FALSE(std::filesystem::exists(dir_ / made)) << made;
  EXPECT_EQ(door().in.input_word, "/");
}

// The command line is expanded once: a macro that acts does so once, though
// both the interpreter's line and the length limit's count are made of it.
TEST_F(TranslationTest, AMacroInTheCommandActsOnce) {
  write("PROXMORE", "10 RUN EXEC-true @BEEP@\r\n");
  door().host.security = 10;
  sent();
  translate("RUN x @BEEP@");
  const std::string out = sent();
  // One bell for the sysop's macro and one for the caller's; expanding the line twice would give
  // four.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 2) << out;
}

TEST_F(TranslationTest, NosaveKeepsThePortForTheProgram) {
  VirtualCaller caller;
  caller.attach(door());
  door().host.local_connection = false;
  // The program writes straight to the port's descriptor number, which works only if the port is
  // still open and inherited under that number.
  write("PROXMORE", "10 HI EXEC-printf hello >&" + std::to_string(door().line.out_fd()) + "\r\n");
  door().host.security = 10;
  translate("HI");
  EXPECT_TRUE(caller.read_until("hello").ends_with("hello"));
  EXPECT_TRUE(door().line.is_open());
  door().line.close();
}

// The length limit counts the command line as the translation built it,
// after the interpreter's "/e:1000 /c ": the blank before an empty caller
// part and the caller's doubled blanks count, and the warning shows it.
TEST_F(TranslationTest, TheLengthLimitCountsTheCommandLineAsBuilt) {
  door().host.security = 10;
  const std::string program = "touch MADE ";  // with the prefix: 22 characters
  struct Case {
    const char* what;
    std::string sysop, typed;
    bool runs;
  } cases[] = {
      {"125 with a doubled blank", program + std::string(90, 'p'), "RUN x  " + std::string(9, 'w'),
       true},
      {"126 with a doubled blank", program + std::string(90, 'p'), "RUN x  " + std::string(10, 'w'),
       false},
      {"125 with the blank before no words", program + std::string(102, 'p'), "RUN", true},
      {"126 with the blank before no words", program + std::string(103, 'p'), "RUN", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file and the log are cleared for each case, so a result of the case before cannot pass
    // for this one.
    std::filesystem::remove(dir_ / "MADE");
    write("PROXMORE", "10 RUN EXEC-" + c.sysop + "\r\n");
    std::ofstream(door().host.pcb.caller_log, std::ios::trunc).flush();
    translate(c.typed);
    EXPECT_EQ(std::filesystem::exists(dir_ / "MADE"), c.runs);
    const std::string log = caller_log();
    EXPECT_EQ(log.find("WARNING: COMMAND LINE TOO LONG!") != std::string::npos, !c.runs) << log;
    if (!c.runs) {
      EXPECT_NE(log.find("/e:1000 /c touch MADE ppp"), std::string::npos) << log;
    }
  }
}

TEST_F(TranslationTest, TooLongACommandRunsNothing) {
  write("PROXMORE", "10 RUN EXEC-touch MADE\r\n");
  door().host.security = 10;
  // 11 for the prefix, 10 for "touch MADE", a blank and 120 w's make 142, over the limit. The
  // short call after it shows that the entry itself works.
  translate("RUN " + std::string(120, 'w'));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "MADE"));
  translate("RUN short");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "MADE"));
}

}  // namespace
}  // namespace wn::test
