// The caller log's 62-character entries, the printer copy, the result-file
// names and $DOOR.CMD.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/conference.h"
#include "host/host_config.h"
#include "host/work_files.h"
#include "terminal/caller_log.h"
#include "terminal/command_file.h"
#include "terminal/macros.h"
#include "tests/support/sample_door.h"
#include "util/text_reader.h"

namespace wn::test {
namespace {

// Brings an expected entry to the log's fixed width. Text longer than 62 characters would be cut
// here too, and the line end is left to the caller.
std::string pad(std::string s) {
  s.resize(62, ' ');
  return s;
}

class CallerLogTest : public SampleDoorTest {
 protected:
  void SetUp() override {
    SampleDoorTest::SetUp();
    // Runs after the base class has set up, since it works on the door d; the tests then change
    // single fields of d->host.pcb.
    read_pcboard_dat(*d);
  }
};

TEST_F(CallerLogTest, EntriesAreExactly62CharactersAndCrLf) {
  struct Case {
    std::string text;
    std::string line;
  };
  std::string seventy(70, 'a');
  // A repeating alphabet instead of equal letters, so that a wrong slice of the text shows and not
  // just a wrong length. The 62 characters kept end in 'j' (61 % 26 = 9).
  for (size_t i = 0; i < seventy.size(); ++i) seventy[i] = static_cast<char>('a' + i % 26);
  for (const Case& c : std::vector<Case>{{seventy, seventy.substr(0, 62)},
                                         {"0123456789", "0123456789" + std::string(52, ' ')},
                                         {"", std::string(62, ' ')}}) {
    // The log is emptied for each case because entries are appended and the whole file is
    // compared. It has to exist, as write_log does not create it.
    bbs.write("PCB/MAIN/CALLER", "");
    write_log(*d, c.text);
    EXPECT_EQ(bbs.caller_log(), c.line + "\r\n");
  }
}

TEST_F(CallerLogTest, MacrosAreExpandedWhenTheEntryIsWritten) {
  set_time(23, 59);
  d->host.caller_full_name = "ALICE ARCHER";
  // Padding counts the expanded text: it comes to 33 characters here, so 29 spaces follow.
  write_log(*d, "@SYSDATE@ (@SYSTIME@) $NAME$ Off");
  EXPECT_EQ(bbs.caller_log(), pad("01-15-26 (23:59) ALICE ARCHER Off") + "\r\n");
}

// The log is a text file of fixed lines: a control character, from a
// caller's name or a damaged file's, goes in as '?'.
TEST_F(CallerLogTest, ControlCharactersGoInAsQuestionMarks) {
  // These control characters enter through the $NAME$ macro, so the replacement has to cover the
  // expanded text and not just the text passed in.
  d->host.caller_full_name = "EVIL\x1b[2J\x0c";
  // CR and LF turn into one '?' each; written raw they would break the entry into two lines and
  // upset the fixed length.
  write_log(*d, "$NAME$ Off\r\nX\x1a");
  EXPECT_EQ(bbs.caller_log(), pad("EVIL?[2J? Off??X?") + "\r\n");
}

// The door's own colours put no bytes into a log line, whatever the
// caller's terminal, and still leave the current colour the screen's
// expansion of the same text leaves; a control character from a value
// still goes in as '?'.
TEST_F(CallerLogTest, TheDoorsOwnColoursLeaveNoBytes) {
  struct Case {
    std::string text;
    std::string line;
  };
  d->host.caller_full_name = "EVIL\x1b[2J";
  for (bool graphics : {true, false}) {
    d->host.graphics_on = graphics;
    for (const Case& c : std::vector<Case>{
             {"@X09Wallnote Added!", "Wallnote Added!"},
             {"$RED$red @X0Fthen white$DEFAULT$", "red then white"},
             {"@X0C$NAME$ Off", "EVIL?[2J Off"},
         }) {
      SCOPED_TRACE(c.text);
      std::string shown = c.text;
      expand_macros(*d, shown);
      const std::string screen_colour = d->out.current_colour;
      d->out.current_colour = "before";
      bbs.write("PCB/MAIN/CALLER", "");
      log_line(*d, c.text, false);
      EXPECT_EQ(bbs.caller_log(), pad("      " + c.line) + "\r\n");
      EXPECT_EQ(d->out.current_colour, screen_colour);
    }
  }
  EXPECT_EQ(d->out.current_colour, "");  // no graphics: no sequence
}

TEST_F(CallerLogTest, LogLineIndentsSixAndShowsInWhiteOnlyWhenAsked) {
  log_line(*d, "Carrier Lost ...", false);
  EXPECT_EQ(bbs.caller_log(), pad("      Carrier Lost ...") + "\r\n");
  EXPECT_EQ(d->screen.row_trimmed(1), "");

  log_line(*d, "Time Limit Exceeded!", true);
  EXPECT_NE(bbs.caller_log().find("      Time Limit Exceeded!"), std::string::npos);
  bool shown = false;
  // The row must equal the bare text: the six-space indent belongs to the log entry and is not
  // shown. All rows are searched, as the line's place does not matter.
  for (int r = 1; r <= 25; ++r) shown |= d->screen.row_trimmed(r) == "Time Limit Exceeded!";
  EXPECT_TRUE(shown);
}

// Lines the lower layers hand up reach the log and the screen as the log
// writes them: the host's new conference file (with a star to the caller
// for each look), and the text reader's open over an open file.
TEST_F(CallerLogTest, LinesFromTheLowerLayersArriveAsTheLogWritesThem) {
  // With both files gone, build_confinfo has to make a new conference file, which is what produces
  // the stars and the log entry.
  bbs.remove("DOOR/CONFINFO");
  bbs.remove("DOOR/EXTUSER");
  build_confinfo(*d);
  EXPECT_NE(d->screen.row_text(1).find("**********"), std::string::npos) << d->screen.row_text(1);
  EXPECT_NE(bbs.caller_log().find("      New CONFINFO file created by "), std::string::npos)
      << bbs.caller_log();

  d->host.local_mode = true;
  d->host.door_file.primary[DoorFile::kDisplay] = '-';  // the sysop watches
  bbs.write("DOOR/FIRST.TXT", "first\r\n");
  bbs.write("DOOR/SECOND.TXT", "second\r\n");
  openfile(*d, "FIRST.TXT");
  // Opened while FIRST.TXT is still open, which is what brings up the message naming both files.
  openfile(*d, "SECOND.TXT");
  closefile(*d);
  bool shown = false;
  for (int r = 1; r <= 25; ++r)
    shown |= d->screen.row_trimmed(r).find("?READBAS: openfile SECOND.TXT during FIRST.TXT!") !=
             std::string::npos;
  EXPECT_TRUE(shown);
}

// The host creates its log; the door only appends, and goes on silently.
TEST_F(CallerLogTest, MissingLogIsNeverCreated) {
  bbs.remove("PCB/MAIN/CALLER");
  write_log(*d, "lost");
  EXPECT_FALSE(bbs.exists("PCB/MAIN/CALLER"));
  // An empty log name is the second way to have no log; the entry is dropped just as quietly.
  d->host.pcb.caller_log.clear();
  write_log(*d, "lost too");
  EXPECT_FALSE(bbs.exists("PCB/MAIN/CALLER"));
}

TEST_F(CallerLogTest, PrinterCopyOnlyWithThePrinterFlagAndAPrinterNumber) {
  std::string printer = bbs.path("printer.out");
  // The LPT1 variable points printer 1 at a file the test can read back.
  EnvSetting lpt1("LPT1", printer);
  struct Case {
    bool flag;
    int16_t number;
    std::string printed;
  };
  // The first two cases lack one condition each, and the last has both. The printed copy is the
  // plain text with CR LF, without the log's padding to 62.
  for (const Case& c :
       std::vector<Case>{{false, 1, ""}, {true, 0, ""}, {true, 1, "hello printer\r\n"}}) {
    bbs.write("printer.out", "");
    // Closes what the previous case may have left open, so that the new flag and number start from
    // a closed printer.
    d->printer.close_all();
    d->host.door_file.set_printer(c.flag);
    d->host.pcb.printer_number = c.number;
    write_log(*d, "hello printer");
    // Closed before the file is read back, so that the output is complete.
    d->printer.close_all();
    EXPECT_EQ(bbs.read("printer.out"), c.printed) << c.flag << " " << c.number;
  }
}

TEST_F(CallerLogTest, PrinterTimeOutSwitchesPrintingOffForTheRun) {
  // The directory does not exist, so the printer cannot be opened, which stands for the time-out.
  EnvSetting lpt2("LPT2", bbs.path("no/such/dir/printer"));
  d->host.door_file.set_printer(true);
  d->host.printer_echo = true;
  d->host.pcb.printer_number = 2;
  write_log(*d, "goes to the log only");
  EXPECT_FALSE(d->host.door_file.printer());
  // The flag is also checked as the two characters of text in the door file's record, where it
  // must read " 0".
  EXPECT_EQ(get_text(d->host.door_file.primary, DoorFile::kPrinter, 2), " 0");
  EXPECT_FALSE(d->host.printer_echo);
  EXPECT_NE(bbs.caller_log().find("goes to the log only"), std::string::npos);
}

TEST_F(CallerLogTest, ResultFileNames) {
  d->host.user.set_file_number(42);
  // Takes CAPFILE out of the environment, so that a value set on the test machine cannot replace
  // the default name.
  EnvSetting capfile("CAPFILE", std::nullopt);
  make_file_names(d->host);
  EXPECT_EQ(d->host.scratch_name, "42.ZIP");
  EXPECT_EQ(d->host.mail_name, "42.ZIP");
  EXPECT_EQ(d->host.result_file, "\\$DOOR.RES");
  EXPECT_EQ(d->host.capture_file, "DEBUG.OUT");
  EXPECT_NE(d->host.command_file.find("\\$DOOR.CMD"), std::string::npos);

  d->host.pcb.multi_node = true;
  d->host.pcb.node_text = "3";
  d->host.pcb.compressed_ext = ".lzh";
  // The names are worked out during this call, so it has to be repeated after the settings change.
  // The node text goes into the capture name, and the extension is put in capitals.
  make_file_names(d->host);
  EXPECT_EQ(d->host.capture_file, "DEBUG3.OUT");
  EXPECT_EQ(d->host.scratch_name, "42.LZH");

  // A CAPFILE value wins over the node's DEBUG3.OUT and is put in capitals as well.
  EnvSetting named_capfile("CAPFILE", "c:\\logs\\call.cap");
  make_file_names(d->host);
  EXPECT_EQ(d->host.capture_file, "C:\\LOGS\\CALL.CAP");
}

TEST_F(CallerLogTest, CommandFileGivesItsFirstLineOnceAndIsDeleted) {
  make_file_names(d->host);
  // Leftover input, to show that the file's line replaces the buffer instead of being added to it.
  d->in.command_buffer = "OLD";
  bbs.write("PCB/$DOOR.CMD", "Q;Y\r\nsecond line\r\n");
  read_command_file(*d);
  EXPECT_EQ(d->in.command_buffer, "Q;Y");
  EXPECT_FALSE(bbs.exists("PCB/$DOOR.CMD"));

  // With the file gone the buffer is emptied, not left at "Q;Y", so the same commands cannot run
  // twice.
  read_command_file(*d);
  EXPECT_EQ(d->in.command_buffer, "");

  bbs.write("PCB/$DOOR.CMD", "");
  read_command_file(*d);
  EXPECT_EQ(d->in.command_buffer, "");
}

}  // namespace
}  // namespace wn::test
