// The logoff bookkeeping when a caller leaves the system from the door, the
// scheduled event, ENDPCB, and the hang-up.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "host/door_file.h"
#include "host/host_config.h"
#include "host/user_record.h"
#include "platform/line.h"
#include "session/door_start.h"
#include "session/logoff.h"
#include "terminal/keys.h"
#include "tests/support/sample_door.h"
#include "tests/support/virtual_caller.h"
#include "util/dates.h"

namespace wn::test {
namespace {

std::string stars() { return std::string(62, '*') + "\r\n"; }
std::string entry(std::string s) {
  s.resize(62, ' ');
  return s + "\r\n";
}

class LogoffTest : public SampleDoorTest {
 protected:
  void SetUp() override {
    SampleDoorTest::SetUp();
    check_door_file(*d);
    read_pcboard_dat(*d);
    load_user(*d);
  }
  // The caller logged on at `logon` (hh, mm) with a record last used on
  // `last_date` for `today` minutes.
  void caller(int hh, int mm, const char* last_date, int16_t today, int16_t credit = 0) {
    d->host.door_file.set_logon_minute(static_cast<int16_t>(hh * 60 + mm));
    d->host.door_file.set_logon_time(two_digits(hh) + ":" + two_digits(mm));
    d->host.door_file.set_credit_minutes(credit);
    d->host.user.set_last_date_on(last_date);
    d->host.user.set_minutes_today(today);
  }
};

TEST_F(LogoffTest, MinutesUsedAndTodayAcrossMidnightAndWithCredits) {
  struct Case {
    int logon_h, logon_m, day, now_h, now_m;
    const char* last_date;
    int16_t today, credit;
    const char* used;
    int16_t today_after;
    const char* date_after;
  };
  for (const Case& c : std::vector<Case>{
           {23, 50, 16, 0, 10, "260115", 30, 0, "21", 11,
            "260116"},  // only today's 11 minutes count
           {12, 0, 15, 12, 9, "260115", 10, 5, "10", 15,
            "260115"},  // credited minutes are not used time
           {12, 0, 15, 12, 9, "251231", 50, 0, "10", 10, "260115"},  // a new day starts from 0
       }) {
    SCOPED_TRACE(c.used);
    SetUp();
    bbs.write("PCB/MAIN/CALLER", "");
    d->host.call_ending = true;  // as door_exit finds it
    caller(c.logon_h, c.logon_m, c.last_date, c.today, c.credit);
    set_time(c.now_h, c.now_m, c.day);

    log_off_caller(*d);

    const UserRecord& u = d->host.user;
    EXPECT_EQ(u.minutes_today(), c.today_after);
    EXPECT_EQ(u.last_date_on(), c.date_after);
    EXPECT_EQ(u.last_time_on(), d->host.door_file.logon_time());
    EXPECT_TRUE(d->host.logoff_done);
    EXPECT_LT(d->out.line_count, -9000);  // no More prompt for the rest of the run
    std::string when =
        "01-" + two_digits(c.day) + "-26 (" + two_digits(c.now_h) + ":" + two_digits(c.now_m) + ")";
    EXPECT_EQ(bbs.caller_log(), entry(std::string("      Minutes Used: ") + c.used) +
                                    entry(when + "  ALICE ARCHER Off Abnormally") + stars());
  }
}

// Only the door's own ending is "Automatically"; a ready-made command Q or
// the door's ending skip the logoff screen and take the short hang-up. (The
// carrier is held up so the screen's lines are not cut short.)
TEST_F(LogoffTest, AutomaticOrAbnormal) {
  struct Case {
    char mode;
    const char* command;
    const char* word;
    bool screen_shown;
  };
  for (const Case& c : std::vector<Case>{{'G', "", "Automatically", false},
                                         {'-', "Q", "Abnormally", false},
                                         {'-', "", "Abnormally", true},
                                         {'N', "G", "Abnormally", true}}) {
    SCOPED_TRACE(std::string(1, c.mode) + c.command);
    SetUp();
    d->host.carrier_ignored = true;  // NOCD
    bbs.write("PCB/MAIN/CALLER", "");
    caller(11, 50, "260115", 0);
    d->host.door_mode = static_cast<DoorMode>(c.mode);
    d->in.command_buffer = c.command;

    log_off_caller(*d);

    EXPECT_NE(bbs.caller_log().find(std::string(" ALICE ARCHER Off ") + c.word), std::string::npos)
        << bbs.caller_log();
    EXPECT_EQ(screen().find("Thanks for calling The Sample Board!") != std::string::npos,
              c.screen_shown)
        << screen();
    const DoorFile& f = d->host.door_file;
    EXPECT_EQ(f.connect_speed() == f.dte_speed(), !c.screen_shown);
  }
}

TEST_F(LogoffTest, PcbGLeavesTheStatisticsAndTheLogAlone) {
  EnvSetting pcb_g("PCB-G", "");
  caller(11, 0, "250101", 42);
  UserRecord before = d->host.user;
  log_off_caller(*d);
  EXPECT_EQ(d->host.user.bytes, before.bytes);
  EXPECT_EQ(bbs.caller_log(), "");
  EXPECT_FALSE(d->host.logoff_done);
}

TEST_F(LogoffTest, SysopNextXLeavesEndpcbAndLine78SetsItForTheNextCaller) {
  struct Case {
    char before;
    bool line78;
    bool endpcb;
    char after;
  };
  for (const Case& c : std::vector<Case>{{'X', false, true, 'X'},
                                         {' ', true, false, 'X'},
                                         {'N', true, false, 'N'},
                                         {' ', false, false, ' '}}) {
    SCOPED_TRACE(std::string(1, c.before) + (c.line78 ? " 78" : ""));
    SetUp();
    bbs.remove("PCB/ENDPCB");
    d->host.door_file.set_sysop_next(c.before);
    d->host.pcb.sysop_next_after = c.line78;
    log_off_caller(*d);
    EXPECT_EQ(bbs.exists("PCB/ENDPCB"), c.endpcb);
    if (c.endpcb) {
      EXPECT_EQ(bbs.read("PCB/ENDPCB"), "");
    }
    EXPECT_EQ(d->host.door_file.sysop_next(), c.after);
  }
}

// When the event's minute has come, EVENT.SYS becomes EVENT.BAT (dated
// now), replacing an older EVENT.BAT.
TEST_F(LogoffTest, ScheduledEventRunsFromEventSys) {
  for (bool old_batch : {false, true}) {
    SCOPED_TRACE(old_batch);
    SetUp();
    bbs.write("PCB/MAIN/CALLER", "");
    bbs.remove("PCB/EVENT.BAT");
    bbs.write("PCB/EVENT.SYS", "@echo nightly\r\n");
    std::filesystem::last_write_time(
        bbs.path("PCB/EVENT.SYS"),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    if (old_batch) bbs.write("PCB/EVENT.BAT", "@echo yesterday's event, longer than today's\r\n");
    d->host.pcb.event_set = true;
    d->host.pcb.event_time = "12:00";
    d->host.pcb.event_before = 5;
    caller(11, 0, "260115", 0);

    log_off_caller(*d);

    EXPECT_TRUE(d->host.event_ran);
    EXPECT_FALSE(bbs.exists("PCB/EVENT.SYS"));
    EXPECT_EQ(bbs.read("PCB/EVENT.BAT"), "@echo nightly\r\n");
    auto age = std::filesystem::file_time_type::clock::now() -
               std::filesystem::last_write_time(bbs.path("PCB/EVENT.BAT"));
    EXPECT_LT(age, std::chrono::hours(1));
    std::string log = bbs.caller_log();
    EXPECT_NE(log.find(entry("      Scheduled Event ran at 12:00") + stars()), std::string::npos)
        << log;
  }
}

TEST_F(LogoffTest, NoEventBeforeItsMinute) {
  bbs.write("PCB/EVENT.SYS", "@echo nightly\r\n");
  d->host.pcb.event_set = true;
  d->host.pcb.event_time = "12:01";
  d->host.pcb.event_before = 5;
  caller(11, 0, "260115", 0);
  log_off_caller(*d);
  EXPECT_FALSE(d->host.event_ran);
  EXPECT_TRUE(bbs.exists("PCB/EVENT.SYS"));
}

// A modem line (a pty standing in for one) waits for the modem, longer
// while it still talks to the caller at another speed; a line without a
// modem has none to wait for.
TEST_F(LogoffTest, DropCarrierWaitsOnlyForAModem) {
  struct Case {
    const char* connect;
    bool local;
    bool modem;
    int64_t waited_ms;
  };
  for (const Case& c : std::vector<Case>{{"14400", false, true, 5600},
                                         {"38400", false, true, 600},
                                         {"14400", true, true, 600},
                                         {"14400", false, false, 0}}) {
    SCOPED_TRACE(std::string(c.connect) + (c.modem ? " modem" : " socket"));
    platform::Line real;
    door_line = &real;
    SetUp();
    VirtualCaller line(c.modem ? VirtualCaller::Kind::pty : VirtualCaller::Kind::socket);
    line.attach(*d);
    if (c.modem) real.assume_modem_lines();
    d->host.door_file.set_connect_speed(c.connect);
    d->host.door_file.set_dte_speed("38400");
    d->host.local_connection = c.local;
    int32_t before = msec_since_midnight(d->clock);
    drop_carrier(*d);
    EXPECT_NEAR(static_cast<double>(msec_since_midnight(d->clock) - before),
                static_cast<double>(c.waited_ms), 200);
    EXPECT_NE(screen().find("Drop Carrier ...."), std::string::npos) << screen();
    d->line.close();
    d.reset();
    door_line = nullptr;
  }
}

// A caller who drops: on a modem line (a pty standing in for one) the
// carrier's second of grace and the hang-up's waits for the modem come
// before the records, as ever; a socket's caller cannot come back and has
// no modem, so the door logs off, writes the records and is gone at once.
TEST_F(LogoffTest, ADroppedCallerWaitsOnlyForAModem) {
  const std::string door_file = bbs.read("PCB/PCBOARD.SYS");
  for (bool modem : {true, false}) {
    SCOPED_TRACE(modem ? "modem line" : "socket");
    bbs.write("PCB/PCBOARD.SYS", door_file);  // the caller of the host, again
    platform::Line real;
    door_line = &real;
    SetUp();
    bbs.write("PCB/MAIN/CALLER", "");
    VirtualCaller line(modem ? VirtualCaller::Kind::pty : VirtualCaller::Kind::socket);
    line.attach(*d);
    if (modem) real.assume_modem_lines();
    d->host.local_connection = false;
    d->host.door_mode = DoorMode::normal;
    d->host.door_file.set_connect_speed("14400");  // the modem's long wait
    d->host.door_file.set_dte_speed("38400");
    line.hang_up();
    const int32_t before = msec_since_midnight(d->clock);
    check_carrier(*d);
    ASSERT_TRUE(d->host.call_ending);
    EXPECT_EQ(exit_code([&] { door_exit(*d); }), 0);
    EXPECT_NEAR(static_cast<double>(msec_since_midnight(d->clock) - before), modem ? 6500.0 : 0.0,
                200);
    const std::string log = bbs.caller_log();
    EXPECT_EQ(log.find(entry("      Carrier Lost ...") + "      Minutes Used: "), 0u) << log;
    EXPECT_NE(log.find(" ALICE ARCHER Off Abnormally"), std::string::npos) << log;
    const std::string sys = bbs.read("PCB/PCBOARD.SYS");
    EXPECT_EQ(sys.substr(9, 56), std::string(56, ' '));  // released for the host
    EXPECT_EQ(bbs.user(2).last_date_on(), "260115");
    d.reset();
    door_line = nullptr;
  }
}

TEST_F(LogoffTest, HangUpLowersDtrSoTheCallerIsGone) {
  VirtualCaller line;
  line.attach(*d);
  d->host.door_file.set_connect_speed("38400");
  d->host.door_file.set_dte_speed("38400");
  drop_carrier(*d);
  EXPECT_TRUE(line.wait_for_hang_up());
}

// A silent modem answers neither the return nor the command: the time-out
// marker ends the attempts at once.
TEST_F(LogoffTest, OffHookWithASilentModem) {
  VirtualCaller line;
  line.attach(*d);
  drop_carrier(*d);
  go_off_hook(*d);
  EXPECT_NE(screen().find("Going Off-Hook ... ? ?"), std::string::npos) << screen();
  EXPECT_EQ(d->in.command_buffer, "?");
}

TEST_F(LogoffTest, OffHookStopsWhenTheCarrierIsUpOrThereIsNoModem) {
  {
    d->host.carrier_ignored = true;  // NOCD
    VirtualCaller line;
    line.attach(*d);
    go_off_hook(*d);
    EXPECT_NE(screen().find("Going Off-Hook ..."), std::string::npos);
    EXPECT_EQ(screen().find("?"), std::string::npos) << screen();
    EXPECT_EQ(line.read_available(std::chrono::milliseconds(50), std::chrono::milliseconds(200)),
              "");
  }
  for (bool local : {true, false}) {
    SetUp();
    d->host.port_number = local ? 1 : 0;
    d->host.local_connection = local;
    go_off_hook(*d);
    EXPECT_EQ(screen().find("Going Off-Hook"), std::string::npos);
  }
}

}  // namespace
}  // namespace wn::test
