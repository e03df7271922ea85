// The command line as the door takes it: the words, the usage stop, and
// the names built at program start.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "host/door_file.h"
#include "tests/support/sample_door.h"

namespace wn::test {
namespace {

// Gives door_init lists of command-line words and checks the host fields it fills in, then runs
// door_start with one word too few and checks how it stops. Each test, and each row of the word
// table, puts a new Door in the fixture's d, so a mode or file name left by an earlier start
// cannot make a check pass. The short command line shows up in three places: the exit code, the
// usage on the screen and a line in the error file.
class DoorStartTest : public SampleDoorTest {};

TEST_F(DoorStartTest, CommandLineWords) {
  struct Case {
    std::vector<std::string> args;
    std::string system_dir;
    char mode;
    bool no_pause;
  };
  // The first letter of the third word becomes the mode with its case kept: "local" gives 'l'. A
  // missing or empty word gives '-'. No-pause needs the whole word NG, so NGX has mode 'N' but
  // still pauses.
  for (const Case& c :
       std::vector<Case>{{{"WALLNOTE.CNF", "C:\\PCB"}, "C:\\PCB", '-', false},
                         {{"WALLNOTE.CNF", "C:\\", "LOCAL"}, "C:", 'L', false},
                         {{"WALLNOTE.CNF", "C:\\PCB", "local"}, "C:\\PCB", 'l', false},
                         {{"WALLNOTE.CNF", "C:\\PCB", "NG"}, "C:\\PCB", 'N', true},
                         {{"WALLNOTE.CNF", "C:\\PCB", "NGX"}, "C:\\PCB", 'N', false},
                         {{"WALLNOTE.CNF", "C:\\PCB", ""}, "C:\\PCB", '-', false}}) {
    SCOPED_TRACE(c.args.back());
    d = std::make_unique<Door>();
    door_init(*d, c.args);
    EXPECT_EQ(d->host.config_name, "WALLNOTE.CNF");
    EXPECT_EQ(d->host.system_dir, c.system_dir);
    EXPECT_EQ(static_cast<char>(d->host.door_mode), c.mode);
    EXPECT_EQ(d->host.no_pause, c.no_pause);
    // A drive root loses its backslash, and its names get one back.
    EXPECT_EQ(d->host.door_sys_name, c.system_dir + "\\PCBOARD.SYS");
  }
}

TEST_F(DoorStartTest, ProgramStartValues) {
  // The variables must be in place before door_init reads them. EXTUSER's path comes back in upper
  // case; without a value for CONFINFO the plain name is used, with no directory.
  EnvSetting ext("EXTUSER", "c:\\door\\extuser.dat");
  EnvSetting conf("CONFINFO", std::nullopt);
  d = std::make_unique<Door>();
  door_init(*d, {"WALLNOTE.CNF", "c:\\pcb"});
  const DoorFile& f = d->host.door_file;
  EXPECT_EQ(d->host.version_text, "3.44 of 06-17-92");
  EXPECT_EQ(get_text(f.primary, 0, 144).substr(0, 2), "-1");
  EXPECT_EQ(f.connect_speed(), "Local");
  EXPECT_EQ(f.dte_speed(), "19200");
  EXPECT_EQ(f.primary[100], ' ');
  EXPECT_EQ(d->host.door_bat_name, "C:\\PCB\\$DOOR.BAT");
  EXPECT_EQ(d->host.door_sys_name, "C:\\PCB\\PCBOARD.SYS");
  EXPECT_EQ(d->host.ext_user_name, "C:\\DOOR\\EXTUSER.DAT");
  EXPECT_EQ(d->host.confinfo_name, "CONFINFO");
  EXPECT_TRUE(d->host.pcb.caller_log.empty());
}

TEST_F(DoorStartTest, FewerThanTwoWordsShowTheUsageAndStop) {
  d = std::make_unique<Door>();
  set_time(12, 0);
  door_init(*d, {"WALLNOTE.CNF"});
  // As a host runs it: not typed at a terminal (that gets the usage alone).
  const int saved_input = dup(0);
  const int nothing = open("/dev/null", O_RDONLY);
  dup2(nothing, 0);
  EXPECT_EQ(exit_code([&] { door_start(*d, {"WALLNOTE.CNF"}); }), 99);
  // A failed EXPECT does not leave the test, so the real input is put back for later tests either
  // way.
  dup2(saved_input, 0);
  close(saved_input);
  close(nothing);
  std::string s = screen();
  EXPECT_NE(
      s.find(
          "Usage:   WALLNOTE CONFIG_FILE SYSTEM_DIR [MODE] [LOCAL]\n         WALLNOTE CONFIG_FILE DROP_FILE [LOCAL]\nExample: WALLNOTE WALLNOTE.CNF D:\\PCB2 LOCAL\n"),
      std::string::npos)
      << s;
  EXPECT_NE(door_err().find("\r\n Error:  Invalid command parameters\r\n"), std::string::npos)
      << door_err();
}

}  // namespace
}  // namespace wn::test
