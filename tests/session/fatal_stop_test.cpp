// The fatal stop, the input guards and the debug capture.

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/process_exit.h"
#include "platform/fault_signals.h"
#include "session/fatal_stop.h"
#include "terminal/call_clock.h"
#include "terminal/capture.h"
#include "terminal/output.h"
#include "terminal/warnings.h"
#include "tests/support/virtual_caller.h"
#include "tests/terminal/input_harness.h"
#include "util/dos_file_layer.h"
#include "util/fatal_error.h"

namespace wn::test {
namespace {

// Runs the door in its scratch directory, where "$door.err" is written.
class FatalTest : public InputTest {
 protected:
  // The base goes first, then the door moves into dir_, because "$door.err" is opened by a
  // relative name. The fields set here are the ones that kHeader spells out.
  void SetUp() override {
    InputTest::SetUp();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    Door& d = door();
    d.host.version_text = "3.44 of 06-17-92";
    d.host.caller_full_name = "JOHN Q CALLER";
    d.host.pcb.node_text = "3";
    d.host.pcboard_read = true;
  }
  // Steps out of the scratch directory before the base tears down, so relative paths in later
  // tests resolve as they did before.
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    InputTest::TearDown();
  }

  // Runs a stop; the exit code it ends with, or -1 when it returned.
  template <typename Stop>
  int exit_code_of(Stop stop) {
    // A stop ends by throwing ProcessExit, which keeps the test process alive. Any other exception
    // passes through and fails the test.
    try {
      stop();
    } catch (const ProcessExit& e) {
      return e.code;
    }
    return -1;
  }
  std::string error_file() { return read_file(dir_ / "$door.err"); }

  // Where the tests were started from, kept by SetUp for TearDown.
  std::filesystem::path old_dir_;
};

// First line of a record as SetUp's values give it: the clock at noon, node 3 in brackets, the
// caller, then program and version.
constexpr const char* kHeader = "06-17-92 12:00 (3) JOHN Q CALLER in Wallnote 3.44 of 06-17-92";

TEST_F(FatalTest, RecordsTwoLinesAndEndsWith99) {
  Door& d = door();
  // The message's $3$ is replaced by this parameter, so both the record and the log must show
  // X.DAT.
  d.util.params.p3 = "X.DAT";
  EXPECT_EQ(exit_code_of([&] { fatal_error(d, "Cannot go on with $3$"); }), 99);
  EXPECT_EQ(error_file(), std::string(kHeader) + "\r\n Cannot go on with X.DAT\r\n");
  EXPECT_NE(caller_log().find("      Cannot go on with X.DAT"), std::string::npos);
  // The fixture's capture was open until now; the stop closes it.
  EXPECT_FALSE(d.capture.on);
  // The local screen shows the record's header; with the screen shown
  // nowhere, the stop takes no time.
  bool header_shown = false;
  // Searches all 25 rows, so the check does not depend on where the header lands.
  for (int row = 1; row <= 25; ++row) header_shown |= d.screen.row_trimmed(row) == kHeader;
  EXPECT_TRUE(header_shown);
  EXPECT_EQ(seconds_now(), 12 * 3600);

  // A second stop adds two more lines.
  door_ = std::make_unique<Door>();
  // A new Door has none of SetUp's fields, so the names for the header are set again.
  door().host.program_name = "Wallnote";
  door().host.version_text = "3.44 of 06-17-92";
  set_time(12, 1, 0);
  EXPECT_EQ(exit_code_of([&] { fatal_error(door(), "Again"); }), 99);
  // Two stops of two lines each make four line ends, which shows that the second record was
  // appended.
  EXPECT_EQ(count_of(error_file(), "\r\n"), 4u);
  EXPECT_NE(error_file().find(" Again\r\n"), std::string::npos);
}

TEST_F(FatalTest, LocalCallerIsNotToldOnTheLine) {
  Door& d = door();
  d.host.local_connection = true;
  // Takes away what the capture holds so far, so that the check below sees the stop's output
  // alone.
  sent();
  exit_code_of([&] { fatal_error(d, "Local stop"); });
  EXPECT_EQ(read_file(d.host.capture_file).find("Fatal Error!"), std::string::npos);
  EXPECT_NE(error_file().find(" Local stop\r\n"), std::string::npos);
}

TEST_F(FatalTest, CallerOnTheLineIsTold) {
  Door& d = door();
  VirtualCaller caller;
  caller.attach(d);
  d.host.local_connection = false;
  EXPECT_EQ(exit_code_of([&] { fatal_error(d, "Remote stop"); }), 99);
  std::string seen = caller.read_until("Fatal Error!  Returning to system...\r\n");
  EXPECT_NE(seen.find("Remote stop"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Fatal Error!  Returning to system...\r\n"), std::string::npos) << seen;
}

TEST_F(FatalTest, CantOpenNamesCodeAndFile) {
  Door& d = door();
  // cant_open_error is given just the code and takes the name from here. The code is printed with
  // a thousands comma: 9990 becomes [9,990].
  d.util.current_file_name = "C:\\PCB\\PCBOARD.SYS";
  const int bells_before = d.screen.bell_count();
  EXPECT_EQ(exit_code_of([&] { cant_open_error(d, 9990); }), 99);
  EXPECT_NE(error_file().find("\r\n Error: [9,990] Can't open: C:\\PCB\\PCBOARD.SYS\r\n"),
            std::string::npos)
      << error_file();
  // Two bells before the stop, two with the pause.
  EXPECT_EQ(d.screen.bell_count() - bells_before, 4);
}

// A name from a damaged host file (and a caller's name) goes into the
// file layer's report, the error record and the log as text: its control
// characters as '?', its other bytes as they are.
TEST_F(FatalTest, DamagedNamesGoIntoReportsAsText) {
  // The names mix control characters (07, 1b, 0c) with high bytes (ed, a8, a0). Only the first
  // group turns into '?', and the "[2J" after the escape stays as plain text.
  Door& d = door();
  d.host.caller_full_name = "JOHN\x07Q\x1b[2J";
  d.util.current_file_name = "5\xed\xa8\x1b\xa0\x0c.DAT";
  const std::string shown = "5\xed\xa8?\xa0?.DAT";
  d.util.last_dos_error = 3;
  dos_error_report(d, 0);  // to the capture file, which is open here
  EXPECT_NE(sent().find(" DOS error [DIR NOT FOUND] on file [" + shown + "] during [OPEN]\r\n"),
            std::string::npos);
  d.util.current_file_name = "5\xed\xa8\x1b\xa0\x0c.DAT";  // sent() opened the capture again
  EXPECT_EQ(exit_code_of([&] { cant_open_error(d, 9999); }), 99);
  // The file is not in the scratch directory, so the record gains a third line saying so. That
  // line has to show the cleaned name too.
  EXPECT_EQ(error_file(),
            "06-17-92 12:00 (3) JOHN?Q?[2J in Wallnote 3.44 of 06-17-92\r\n"
            " Error: [9,999] Can't open: " +
                shown + "\r\n  there is no file ./" + shown + "\r\n");
  EXPECT_NE(caller_log().find("      Error: [9,999] Can't open: " + shown + " "), std::string::npos)
      << caller_log();
}

TEST_F(FatalTest, ErrorFileThatCannotBeWrittenDoesNotStopTheStop) {
  // A directory under the record's name makes opening it for writing fail. The stop must still
  // reach the caller log and end with 99.
  std::filesystem::create_directory(dir_ / "$door.err");
  EXPECT_EQ(exit_code_of([&] { fatal_error(door(), "No record"); }), 99);
  EXPECT_NE(caller_log().find("No record"), std::string::npos);
}

// A record the disk has no room for is not begun: no empty file is left,
// and one that holds other stops' records keeps them as they were.
TEST_F(FatalTest, ARecordThatCannotBeWrittenLeavesNoEmptyFile) {
  // The first round starts with no error file, the second with one of 16 bytes.
  for (const std::string before : {"", "earlier record\r\n"}) {
    SCOPED_TRACE(before);
    std::filesystem::remove(dir_ / "$door.err");
    if (!before.empty()) std::ofstream(dir_ / "$door.err", std::ios::binary) << before;
    struct sigaction previous {};
    ::sigaction(SIGXFSZ, nullptr, &previous);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails instead, and the stop can go on.
    platform::ignore_file_size_signal();
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // The limit is on the file's size, not on the bytes written: 0 in the first round, 16 in the
    // second. Creating an empty file is still allowed at 0, which is why one could be left behind.
    // The hard limit is not lowered, so the soft one can be raised again.
    limit.rlim_cur = before.size();  // no room for one byte more
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Both rounds use the same Door, so the mark of a stop under way is cleared before each.
    door().in.in_fatal_error = false;
    // The code is kept and checked after the limit is lifted, because the limit holds for the
    // whole process, including a test report written to a file.
    const int code = exit_code_of([&] { fatal_error(door(), "No room"); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(code, 99);
    EXPECT_EQ(std::filesystem::exists(dir_ / "$door.err"), !before.empty());
    if (!before.empty()) {
      EXPECT_EQ(error_file(), before);
    }
  }
}

// No one reads a screen that is not shown: a headless door does not wait.
TEST_F(FatalTest, NoPauseWithoutTheSysopsScreen) {
  Door& d = door();
  ASSERT_FALSE(d.screen.attached());
  pause_15_seconds(d);
  EXPECT_EQ(seconds_now(), 12 * 3600);
  EXPECT_NE(d.screen.row_trimmed(1).find("(15 second delay) Press (Enter):"), std::string::npos);
}

TEST_F(FatalTest, LocalKeyEndsThePause) {
  Door& d = door();
  type("x");
  pause_15_seconds(d);
  EXPECT_EQ(seconds_now(), 12 * 3600);
  EXPECT_NE(d.screen.row_trimmed(1).find("(15 second delay) Press (Enter):"), std::string::npos);
  // The key is left for whoever reads next.
  EXPECT_TRUE(d.keyboard.key_waiting());
}

TEST_F(FatalTest, AutomaticDisconnectWarning) {
  // The rows run in order on one Door, so each depends on the minute last warned about. Warnings
  // begin below 5, the second 3 is silent because that minute is already recorded, 1 is worded
  // "minute", and -2 is shown as 0.
  struct Case {
    int16_t left;
    const char* shown;  // null: nothing shown
  } cases[] = {
      {10, nullptr},
      {5, nullptr},
      {4, "Warning: Automatic disconnect in (4) minutes! \r\n\a"},
      {3, "Warning: Automatic disconnect in (3) minutes! \r\n\a"},
      {3, nullptr},  // the same minute again
      {1, "Warning: Automatic disconnect in (1) minute! \r\n\a"},
      {-2, "Warning: Automatic disconnect in (0) minutes! \r\n\a"},
  };
  Door& d = door();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    d.host.door_file.set_minutes_allowed(c.left);
    // Values a warning would change: it sets the line count to 2000 and empties the stash. A
    // silent call must leave the count at 5.
    d.out.line_count = 5;
    d.out.key_stash = "k";
    sent();
    auto_disconnect_warning(d);
    std::string shown = sent();
    // The minute is recorded even when nothing is shown, and as it is: -2 stays -2 although the
    // text says 0.
    EXPECT_EQ(d.in.last_warned_minutes, c.left);
    if (c.shown == nullptr) {
      EXPECT_EQ(shown, "");
      EXPECT_EQ(d.out.line_count, 5);
    } else {
      EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
      // The waiting prompt will be shown again.
      EXPECT_EQ(d.out.line_count, 2000);
      EXPECT_EQ(d.out.key_stash, "");
    }
  }
}

TEST_F(FatalTest, AutomaticDisconnectWarningIsRed) {
  Door& d = door();
  d.host.graphics_on = true;
  d.host.door_file.set_minutes_allowed(2);
  sent();
  auto_disconnect_warning(d);
  // The colour sequence (bold red) must stand directly before the text, with nothing between them.
  EXPECT_NE(sent().find("\x1b[0;1;31mWarning: Automatic disconnect in (2) minutes"),
            std::string::npos);
}

TEST_F(FatalTest, NoAutomaticDisconnectWarningOutsideModeMinus) {
  for (char mode : {'N', 'K'}) {
    // A new Door for each mode, so that last_warned_minutes starts at 99 again.
    door_ = std::make_unique<Door>();
    Door& d = door();
    set_time(12, 0, 0);
    d.host.door_mode = static_cast<DoorMode>(mode);
    // Noon is minute 720, the same as the clock, so 2 of the 2 minutes are left, few enough to
    // warn in mode '-'.
    d.host.door_file.set_logon_minute(12 * 60);
    d.host.door_file.set_minutes_allowed(2);
    d.out.line_count = 5;
    auto_disconnect_warning(d);
    EXPECT_EQ(d.out.line_count, 5);
    // Still the starting value: in these modes the call does not even record the minute, unlike a
    // silent call in mode '-'.
    EXPECT_EQ(d.in.last_warned_minutes, 99);
  }
}

TEST_F(FatalTest, TwentiethWrongAnswerEndsTheCall) {
  Door& d = door();
  // The second argument is the number of errors that ends the call, and 0 clears the count.
  // Without the clearing, the first error of the second loop would be the twentieth.
  for (int i = 0; i < 19; ++i) count_input_error(d, 20);
  EXPECT_FALSE(d.host.call_ending);
  count_input_error(d, 0);  // cleared
  for (int i = 0; i < 19; ++i) count_input_error(d, 20);
  EXPECT_FALSE(d.host.call_ending);
  count_input_error(d, 20);
  EXPECT_TRUE(d.host.call_ending);
  EXPECT_EQ(count_of(caller_log(), "      Excessive Input Errors!"), 1u);
}

TEST_F(FatalTest, OverlongCommandLineIsLoggedAndEmptied) {
  Door& d = door();
  // 125 characters is the longest command line let through. The one below has 3 + 123 = 126 and is
  // refused.
  std::string fits(125, 'c');
  check_command_length(d, fits);
  EXPECT_EQ(fits.size(), 125u);
  EXPECT_EQ(caller_log(), "");

  std::string command = "C:\\" + std::string(123, 'D');
  check_command_length(d, command);
  // The string is emptied in place, so the code that passed it in has no cut-off command left to
  // run.
  EXPECT_EQ(command, "");
  std::string log = caller_log();
  EXPECT_NE(log.find("      WARNING: COMMAND LINE TOO LONG!"), std::string::npos);
  EXPECT_NE(log.find("      C:\\DDDD"), std::string::npos);
  EXPECT_NE(log.find("      PLEASE RE-CONFIGURE TO USE SHORTER DIRECTORY NAMES."),
            std::string::npos);
}

TEST_F(FatalTest, CaptureThatCannotBeWrittenIsARuntimeError) {
  Door& d = door();
  // Closed first, so that open_capture starts afresh with the new name. /dev/full opens normally,
  // but writes to it fail for lack of space.
  close_capture(d);
  d.host.capture_file = "/dev/full";
  open_capture(d);
  ASSERT_TRUE(d.capture.on);
  EXPECT_EQ(exit_code_of([&] {
              // The loop need not finish: the stop leaves it by exception at the send where the
              // failure comes to light.
              for (int i = 0; i < 10; ++i) send_raw(d, std::string(100, 'x'));
            }),
            99);
  // The capture is off after the stop, so later output no longer goes to the file that failed.
  EXPECT_FALSE(d.capture.on);
  EXPECT_NE(error_file().find(" Runtime error: 101"), std::string::npos) << error_file();
  // The record names the file and what is wrong with it.
  EXPECT_NE(error_file().find("file /dev/full"), std::string::npos) << error_file();
  EXPECT_NE(error_file().find("could not be written whole"), std::string::npos) << error_file();
}

TEST_F(FatalTest, ExpertCaller) {
  Door& d = door();
  d.host.user.set_expert('Y');
  EXPECT_TRUE(caller_is_expert(d.host.user));
  d.host.user.set_expert('N');
  EXPECT_FALSE(caller_is_expert(d.host.user));
}

TEST_F(FatalTest, DebugSwitchReadsExactlyOn) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"ON", true},   {"on", false}, {"On", false},
               {"ON ", false}, {"", false},   {nullptr, false}};
  // The first row turns debugging on and the second must turn it off, so each reading sets the
  // switch both ways.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    // setenv needs a real string, so the null row removes the variable instead. An empty value is
    // a case of its own.
    if (c.value) {
      setenv("PRODEBUG", c.value, 1);
    } else {
      unsetenv("PRODEBUG");
    }
    read_debug_switch(door());
    EXPECT_EQ(door().util.debug_on, c.on);
  }
  // The environment belongs to the process, so the variable is removed for the tests that follow.
  unsetenv("PRODEBUG");
}

TEST_F(FatalTest, ReportsGoToTheCaptureWhileItIsOpen) {
  Door& d = door();
  sent();
  // The text is passed without a line end; report_output adds the CR LF.
  report_output(d, " DOS error [ACCESS DENIED] on file [X] during [OPEN]");
  EXPECT_EQ(sent(), " DOS error [ACCESS DENIED] on file [X] during [OPEN]\r\n");

  close_capture(d);
  close_capture(d);  // closing a closed capture does nothing
  // debug_on follows the capture: off once it is closed, on again when it is reopened. Reports go
  // to the screen in between.
  EXPECT_FALSE(d.util.debug_on);
  report_output(d, "On the screen");
  bool on_screen = false;
  for (int row = 1; row <= 25; ++row) on_screen |= d.screen.row_trimmed(row) == "On the screen";
  EXPECT_TRUE(on_screen);

  // Reopening appends.
  open_capture(d);
  EXPECT_TRUE(d.util.debug_on);
  report_output(d, "later");
  close_capture(d);
  std::string all = read_file(d.host.capture_file);
  // The report from before the close is still there, and the last 7 characters, "later" with CR
  // LF, are the new one.
  EXPECT_NE(all.find("[OPEN]\r\n"), std::string::npos);
  EXPECT_EQ(all.substr(all.size() - 7), "later\r\n");

  // A capture file that cannot be opened stays closed.
  d.host.capture_file = (dir_ / "no-such-dir" / "CAP.OUT").string();
  // The directory does not exist, so the file cannot be created. open_capture returns without a
  // fatal stop and leaves both switches off.
  open_capture(d);
  EXPECT_FALSE(d.capture.on);
  EXPECT_FALSE(d.util.debug_on);
}

}  // namespace
}  // namespace wn::test
