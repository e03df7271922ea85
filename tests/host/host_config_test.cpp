// PCBOARD.DAT by line number, and the minutes to the scheduled event.

#include <gtest/gtest.h>

#include <functional>

#include "host/door_file.h"
#include "host/host_config.h"
#include "tests/host/host_harness.h"

namespace wn::test {
namespace {

// Runs read_pcboard_dat over a sample host tree and checks what it leaves in the host state. A
// test changes the tree's PCBOARD.DAT first, by line number or as a whole, then reads it and looks
// at host.pcb and at the fields beside it, such as the port, the default colour and the seven-bit
// flag. The base fixture makes a new context before each test. The last test needs no file: it
// sets the event fields, the logon minute and the clock itself and calls event_minutes_left.
class HostConfigTest : public HostTest {};

TEST_F(HostConfigTest, ReadsTheLinesTheDoorUses) {
  read_pcboard_dat(*d);
  const PcbConfig& c = d->host.pcb;
  EXPECT_TRUE(d->host.pcboard_read);
  EXPECT_EQ(c.sysop_name, "JANE SYSOP");
  EXPECT_TRUE(c.local_graphics);
  EXPECT_EQ(c.user_file, bbs.path("PCB/MAIN/USERS"));
  // No node number is added here because multi_node is false, even though node_text is "1".
  EXPECT_EQ(c.caller_log, bbs.path("PCB/MAIN/CALLER"));
  EXPECT_EQ(c.conference_file, bbs.path("PCB/MAIN/CNAMES"));
  EXPECT_EQ(c.node_status_file, bbs.path("PCB/MAIN/NODES.DAT"));
  EXPECT_EQ(c.logoff_screen, bbs.path("PCB/GEN/LOGOFF"));
  EXPECT_EQ(d->host.port_number, 1);
  EXPECT_EQ(c.off_hook_command, "ATH1M0");
  EXPECT_EQ(c.keyboard_timeout, 3);
  EXPECT_FALSE(c.multi_node);
  EXPECT_EQ(c.node_text, "1");
  EXPECT_EQ(c.chat_check_seconds, 10);
  EXPECT_EQ(c.board_name, "The Sample Board");
  EXPECT_EQ(c.compressed_ext, ".ZIP");
  EXPECT_EQ(c.sysop_macros[0], "Hello @FIRST@, the sysop is here.");
  EXPECT_EQ(c.sysop_macros[9], "Welcome to $BOARDNAME$.");
  EXPECT_EQ(c.event_time, "02:00");
  EXPECT_EQ(c.event_before, 5);
  EXPECT_EQ(c.printer_number, 1);
  EXPECT_EQ(d->host.default_colour, "0;37");
  EXPECT_FALSE(d->host.seven_bit);
  EXPECT_EQ(d->local.find("Warning"), std::string::npos);
}

// One line changed at a time, and what the door makes of it.
TEST_F(HostConfigTest, SingleLines) {
  // The check runs after the read and looks at the one field that the changed line feeds.
  struct Case {
    int line;
    const char* text;
    std::function<void(TestHostContext&)> check;
  };
  static const std::string fifty_marks(50, 'X');
  std::vector<Case> cases{
      {52, "NONE", [](TestHostContext& door) { EXPECT_EQ(door.host.port_number, 0); }},
      {52, "COM2", [](TestHostContext& door) { EXPECT_EQ(door.host.port_number, 2); }},
      {52, "CO", [](TestHostContext& door) { EXPECT_EQ(door.host.port_number, 0); }},
      {111, "1", [](TestHostContext& door) { EXPECT_EQ(door.host.default_colour, "0;1;37"); }},
      {110, "37;44;5;1;33",
       [](TestHostContext& door) { EXPECT_EQ(door.host.default_colour, "0;37;44;5;1;"); }},
      {89, "  120", [](TestHostContext& door) { EXPECT_EQ(door.host.pcb.keyboard_timeout, 120); }},
      {89, "many", [](TestHostContext& door) { EXPECT_EQ(door.host.pcb.keyboard_timeout, 0); }},
      {96, ".ARCHIVE",
       [](TestHostContext& door) { EXPECT_EQ(door.host.pcb.compressed_ext, ".ARC"); }},
      {113, "  23:45   # late",
       [](TestHostContext& door) { EXPECT_EQ(door.host.pcb.event_time, "23:45"); }},
      {107, fifty_marks.c_str(),
       [](TestHostContext& door) {
         EXPECT_EQ(door.host.pcb.conference_marks, std::string(40, 'X'));
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + " " + c.text);
    SampleBbs fresh;
    fresh.set_config_line(c.line, c.text);
    d->host.system_dir = fresh.system_dir();
    read_pcboard_dat(*d);
    c.check(*d);
  }
}

TEST_F(HostConfigTest, AnotherVersionIsWarnedOfAndReadAllTheSame) {
  bbs.set_config_line(1, "Host configuration  15.0");
  read_pcboard_dat(*d);
  // Searching backwards from position 0 can match only there, so this asks that the local text
  // begins with the warning.
  EXPECT_EQ(d->local.rfind("Warning: not tested with this version of PCBoard!\r\n", 0), 0u)
      << d->local;
  EXPECT_TRUE(d->host.pcb.untested_version);
  EXPECT_EQ(d->host.pcb.sysop_name, "JANE SYSOP");
}

TEST_F(HostConfigTest, MultiNodeHostAppendsTheNodeToTheCallerLog) {
  // Both lines matter: 90 turns the multi-node host on and 91 gives the node, whose text is put
  // straight after the log's name, making CALLER3.
  bbs.set_config_line(90, "-1");
  bbs.set_config_line(91, "3");
  read_pcboard_dat(*d);
  EXPECT_EQ(d->host.pcb.caller_log, bbs.path("PCB/MAIN/CALLER3"));
}

TEST_F(HostConfigTest, SevenBitReceptionFromTheDoorFile) {
  // The '7' sits in the door file's image, not in PCBOARD.DAT, so it has to be in place before the
  // read, which derives seven_bit from it.
  d->host.door_file.set_graphics('7');
  read_pcboard_dat(*d);
  EXPECT_TRUE(d->host.seven_bit);
}

// Damaged files give what the lines give, never a crash or a read past.
TEST_F(HostConfigTest, ShortAndOverlongFilesAreReadToTheirEnd) {
  std::string ten;
  for (int i = 1; i <= 10; ++i) ten += "line " + std::to_string(i) + "\r\n";
  bbs.write("PCB/PCBOARD.DAT", ten);
  read_pcboard_dat(*d);
  EXPECT_EQ(d->host.pcb.sysop_name, "line 2");
  EXPECT_EQ(d->host.pcb.user_file, "\x1a");  // past the end: the end-of-file mark
  EXPECT_FALSE(d->host.pcb.multi_node);
  EXPECT_EQ(d->host.port_number, 0);

  std::string wide;
  // Here there are enough lines but each is 300 characters wide, so the limits below test cutting
  // to length rather than running out of lines.
  for (int i = 1; i <= 130; ++i) wide += std::string(300, static_cast<char>('0' + i % 10)) + "\r\n";
  bbs.write("PCB/PCBOARD.DAT", wide);
  read_pcboard_dat(*d);
  EXPECT_LE(d->host.pcb.sysop_name.size(), 254u);
  EXPECT_LE(d->host.pcb.conference_marks.size(), 40u);
  EXPECT_LE(d->host.default_colour.size(), 12u);
}

TEST_F(HostConfigTest, MissingFileIsFatal108) {
  bbs.remove("PCB/PCBOARD.DAT");
  // The stop is caught and recorded with its message still unfilled; the number 108 travels
  // separately in p5w, to stand where $5W$ is.
  const FatalStop stop = fatal_stop_of([&] { read_pcboard_dat(*d); });
  EXPECT_EQ(stop.message, "Error: [$5W$] Can't open: $3$");
  EXPECT_EQ(stop.params.p5w, 108);
}

TEST_F(HostConfigTest, EventMinutesLeftCountsAcrossMidnight) {
  struct Case {
    bool set;
    const char* event;
    int logon, hour, minute, before;
    int16_t left;
  };
  // With no event set the answer is 9999. Otherwise it is the time to the event less the minutes
  // kept before it: 23:40 to 02:00 is 140, less 5 gives 135, and from 00:10 it is 110 less 5, or
  // 105. An event already past at logon means tomorrow's: 12:30 to 11:00 is 1350.
  for (Case c : std::vector<Case>{{false, "02:00", 23 * 60 + 30, 23, 40, 5, 9999},
                                  {true, "02:00", 23 * 60 + 30, 23, 40, 5, 135},
                                  {true, "02:00", 23 * 60 + 30, 0, 10, 5, 105},
                                  {true, "13:00", 12 * 60, 12, 30, 5, 25},
                                  {true, "11:00", 12 * 60, 12, 30, 0, 1350}}) {
    SCOPED_TRACE(c.event);
    d->host.pcb.event_set = c.set;
    d->host.pcb.event_time = c.event;
    d->host.pcb.event_before = static_cast<int16_t>(c.before);
    d->host.door_file.set_logon_minute(static_cast<int16_t>(c.logon));
    // The date stays the same even for 00:10, so only the clock being earlier than the logon
    // minute, 10 against 1410, shows that midnight has passed.
    set_time(c.hour, c.minute);
    EXPECT_EQ(event_minutes_left(d->clock, d->host), c.left);
  }
}

}  // namespace
}  // namespace wn::test
