// The output pipeline as the caller and the sysop see it: the bytes on the
// caller's line, the local screen, current_line, line_count and key_stash.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "door/door.h"
#include "serial/serial_port.h"
#include "terminal/capture.h"
#include "terminal/colour.h"
#include "terminal/output.h"
#include "tests/support/memory_line.h"

#include "tests/support/env_setting.h"

namespace wn {
namespace {

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    d = std::make_unique<Door>(line);
    Door& x = *d;
    line.attach(x);
    x.host.local_connection = false;
    x.host.door_mode = DoorMode::normal;
    x.host.graphics_on = true;
    x.host.caller_full_name = "JOHN DOE";
    x.host.door_file.set_display(true);
    x.host.door_file.set_caller_alarm(true);
    x.out.line_count = 1;
    x.screen.set_window(1, 23);
    platform::DosDateTime t;
    t.year = 1992, t.month = 6, t.day = 17, t.hour = 12;
    x.clock.set(t);
  }
  void TearDown() override { d.reset(); }

  // Exactly `want` is what the caller received since the last look.
  void expect_received(const std::string& want) {
    drain_output(*d);
    EXPECT_EQ(line.take_sent(), want);
  }

  test::MemoryLine line;  // before the door, which is built on it
  std::unique_ptr<Door> d;
};

TEST_F(Output, DisplayTextExpandsAndReachesBothScreens) {
  display_line(*d, "@X0FHi @USER@");
  expect_received("\x1b[0;1mHi JOHN DOE\r\n");
  EXPECT_EQ(d->screen.row_trimmed(1), "Hi JOHN DOE");
  EXPECT_EQ(d->screen.cell(1, 1).attr, 0x0F);
  EXPECT_EQ(d->out.line_count, 2);
  // send_text passes macros and codes unchanged.
  send_line(*d, "@X0FHi @USER@");
  expect_received("@X0FHi @USER@\r\n");
}

// A gathered line sends what its pieces one by one send, in their order:
// plain colour codes gathered, a macro that acts (@BEEP@, @X00 reading the
// screen), a leading CR or BEL, the trace and the 255 limit through
// display_text and send_raw themselves.
TEST_F(Output, AGatheredLineSendsWhatItsPiecesSendOneByOne) {
  struct Piece {
    bool display;
    std::string text;
  };
  const std::vector<std::vector<Piece>> lines = {
      {{true, " @X08[@X0F12@X08]"}, {false, "Joe Smith"}, {true, " @X05from "}, {true, "."}},
      {{true, "a@BEEP@b"}, {false, "\a bell first"}, {true, "@X00x@X1Fy@XFFz"}},
      {{false, "abc"}, {false, "\rback"}, {true, "$NAME$ and @USER@"}},
      {{false, std::string(200, 'x')}, {true, std::string(100, 'y')}, {false, "tail"}},
  };
  for (bool trace : {false, true}) {
    for (const auto& pieces : lines) {
      SCOPED_TRACE(pieces.front().text + (trace ? ", traced" : ""));
      d->out.trace_translation = trace;
      std::string sent[2], current[2], colour[2];
      int column[2], bells[2];
      for (int gathered : {0, 1}) {
        d->screen.move_cursor(1, 1);
        d->out.current_line.clear();
        const int bells_before = d->screen.bell_count();
        GatheredLine g(*d);
        for (const Piece& p : pieces) {
          if (gathered)
            p.display ? g.display(p.text) : g.raw(p.text);
          else
            p.display ? display_text(*d, p.text) : send_raw(*d, p.text);
        }
        g.send();
        drain_output(*d);
        sent[gathered] = line.take_sent();
        current[gathered] = d->out.current_line;
        colour[gathered] = d->out.current_colour;
        column[gathered] = d->screen.cursor_column();
        bells[gathered] = d->screen.bell_count() - bells_before;
      }
      EXPECT_EQ(sent[1], sent[0]);
      EXPECT_EQ(current[1], current[0]);
      EXPECT_EQ(colour[1], colour[0]);
      EXPECT_EQ(column[1], column[0]);
      EXPECT_EQ(bells[1], bells[0]);
    }
  }
}

TEST_F(Output, WaitMakesTheCallerPressEnterBeforeTheLineAppears) {
  d->keyboard.push_key('\r');
  display_line(*d, "before@WAIT@after");
  drain_output(*d);
  const std::string got = line.take_sent();
  EXPECT_NE(got.find("Enter"), std::string::npos) << got;
  EXPECT_EQ(got.find("before"), got.size() - 13) << got;
}

TEST_F(Output, AbortedOutputShowsControlKOnALineOfItsOwn) {
  d->out.line_count = 9000;
  display_line(*d, "text");
  expect_received("^K\r\ntext\r\n");
  EXPECT_EQ(d->out.line_count, 2002);
  EXPECT_EQ(d->screen.row_trimmed(1), "^K");
  EXPECT_EQ(d->screen.row_trimmed(2), "text");
  // An empty string still shows it.
  d->out.line_count = 9000;
  send_raw(*d, "");
  expect_received("^K\r\n");
  EXPECT_EQ(d->out.line_count, 2001);
}

TEST_F(Output, LocalKeysArePolledOncePerString) {
  d->keyboard.push_keys("ab");
  send_raw(*d, "");
  EXPECT_EQ(d->out.key_stash, "a");
  send_raw(*d, "x");
  EXPECT_EQ(d->out.key_stash, "ab");

  // 227 is no key.
  d->keyboard.push_key(227);
  send_raw(*d, "");
  EXPECT_EQ(d->out.key_stash, "ab");
  EXPECT_FALSE(d->keyboard.key_waiting());

  // An extended key goes to the sysop's keys with its scan code, not to
  // the stash.
  d->host.door_file.set_sysop_next(' ');
  d->keyboard.push_extended(45);  // Alt-X
  send_raw(*d, "");
  EXPECT_EQ(d->host.door_file.sysop_next(), 'X');
  EXPECT_EQ(d->out.key_stash, "ab");
  EXPECT_FALSE(d->keyboard.key_waiting());

  // A full stash keeps the keys typed first.
  d->out.key_stash = std::string(255, 'k');
  d->keyboard.push_key('z');
  send_raw(*d, "");
  EXPECT_EQ(d->out.key_stash, std::string(255, 'k'));
}

TEST_F(Output, LocalControlKAbortsOutput) {
  d->out.key_stash = "abc";
  d->in.command_buffer = "Y;NS";
  d->port.transmit.count = 0;
  d->keyboard.push_key(11);
  send_raw(*d, "lost");
  EXPECT_EQ(d->out.line_count, 9000);
  EXPECT_EQ(d->out.key_stash, "");
  EXPECT_EQ(d->in.command_buffer, "");
  send_raw(*d, "after");
  expect_received("lost^K\r\nafter");
}

TEST_F(Output, LeadingBellWithTheCallerAlarmOff) {
  d->host.door_file.set_caller_alarm(false);
  send_raw(*d, "\aHi");
  expect_received("\aHi");
  EXPECT_EQ(d->screen.bell_count(), 0);
  EXPECT_EQ(d->out.current_line, "Hi");
  EXPECT_EQ(d->screen.row_trimmed(1), "Hi");
  // A bell on its own still reaches the caller and nothing else.
  send_raw(*d, "\a");
  expect_received("\a");
  EXPECT_EQ(d->out.current_line, "Hi");
  // Inside a string it always rings.
  send_raw(*d, "a\ab");
  expect_received("a\ab");
  EXPECT_EQ(d->screen.bell_count(), 1);
  // With the alarm on a leading bell rings too.
  d->host.door_file.set_caller_alarm(true);
  send_raw(*d, "\a");
  EXPECT_EQ(d->screen.bell_count(), 2);
}

TEST_F(Output, CurrentLineFollowsTheLastLineStart) {
  send_raw(*d, "Name? ");
  send_raw(*d, "Joe");
  EXPECT_EQ(d->out.current_line, "Name? Joe");
  new_line(*d);
  EXPECT_EQ(d->out.current_line, "\n");
  send_raw(*d, "abc");
  send_raw(*d, "\rdef");
  EXPECT_EQ(d->out.current_line, "");
  for (int i = 0; i < 3; ++i) send_raw(*d, std::string(100, 'x'));
  EXPECT_EQ(d->out.current_line, std::string(255, 'x'));
}

TEST_F(Output, LocalDisplayOffLeavesTheScreenAlone) {
  d->host.door_file.set_display(false);
  send_line(*d, "unseen");
  expect_received("unseen\r\n");
  EXPECT_EQ(d->screen.row_trimmed(1), "");
  write_local_line(*d, "sysop only");
  EXPECT_EQ(d->screen.row_trimmed(1), "sysop only");
  send_raw(*d, "end");
  expect_received("end");
}

TEST_F(Output, SequencesForTheCallersScreen) {
  position_cursor(*d, 300, 5);  // taken as 8-bit: column 44
  clear_screen(*d);
  clear_to_eol(*d);
  send_spaces(*d, 0);
  send_spaces(*d, 3);
  // The clear homes the caller's cursor too (xterm-style terminals do not
  // on the clear alone).
  expect_received("\x1b[5;44f\x1b[2J\x1b[H\x1b[K   ");
  EXPECT_EQ(d->screen.cursor_column(), 4);
  EXPECT_EQ(d->screen.cursor_row(), 1);
  EXPECT_TRUE(d->out.cursor_moved);

  // The home is part of the clear, not a placement that paging counts.
  d->out.cursor_moved = false;
  clear_screen(*d);
  expect_received("\x1b[2J\x1b[H");
  EXPECT_FALSE(d->out.cursor_moved);

  place_local_cursor(d->screen, 54, 4);
  send_raw(*d, "!");
  expect_received("!");
  EXPECT_EQ(d->screen.cell(54, 4).ch, '!');
  EXPECT_FALSE(d->out.cursor_moved);
}

TEST_F(Output, EraseInputLine) {
  d->host.graphics_on = false;
  send_raw(*d, "Name? Joe");  // 9 characters
  erase_input_line(*d, 250);  // (250 + 9) mod 256 = 3 blanks
  expect_received("Name? Joe\r   \r");
  d->host.graphics_on = true;
  send_raw(*d, "Name? Joe");
  erase_input_line(*d, 250);
  expect_received("Name? Joe\r\x1b[K\x1b[0m");
}

TEST_F(Output, TraceOfLongerStringsWhenProtrnsWasOnAtStart) {
  {
    test::EnvSetting protrns("PROTRNS", "ON");
    read_debug_switch(*d);
  }
  send_text(*d, "ab");
  send_text(*d, "abc");  // still on: the setting was read at start
  read_debug_switch(*d);
  send_text(*d, "xyz");
  expect_received("ab{abc}\r\nabcxyz");
}

TEST_F(Output, NewLineWaitsForTheBacklog) {
  const std::string chunk(250, '.');
  for (int i = 0; i < 11; ++i) send_raw(*d, chunk);
  new_line(*d);
  EXPECT_LE(d->port.transmit.count, 2402);
  drain_output(*d);
  EXPECT_EQ(line.take_sent().size(), 11 * 250 + 2);
}

TEST_F(Output, NewLineNoticesALostCarrier) {
  line.hang_up();
  new_line(*d);
  EXPECT_TRUE(d->host.call_ending);
}

TEST_F(Output, CopiesGoToTheCaptureFileAndThePrinterBeforeTheBellIsDropped) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("wn-output-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path printer = dir / "printer.out";
  test::EnvSetting lpt1("LPT1", printer);
  d->host.pcb.printer_number = 1;
  d->host.printer_echo = true;
  d->host.door_file.set_printer(true);
  d->host.capture_file = (dir / "CAPTURE.OUT").string();
  open_capture(*d);
  ASSERT_TRUE(d->capture.on);
  d->host.door_file.set_caller_alarm(false);
  send_raw(*d, "\aHi");
  close_capture(*d);
  d->printer.close_all();
  auto contents = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(contents(printer), "\aHi");
  EXPECT_EQ(contents(dir / "CAPTURE.OUT"), "\aHi");
  EXPECT_EQ(d->screen.bell_count(), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wn
