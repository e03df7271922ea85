// The caller's time: minutes used and left, the event cut, credits.

#include <string>

#include "terminal/call_clock.h"
#include "terminal/keys.h"
#include "tests/terminal/input_harness.h"

namespace wn::test {
namespace {

class ClockTest : public InputTest {
 protected:
  // A host event at the given time, the caller due off `before` minutes
  // ahead of it.
  void schedule_event(const char* at, int16_t before) {
    Door& d = door();
    d.host.pcb.event_set = true;
    d.host.pcb.event_time = at;
    d.host.pcb.event_before = before;
  }
};

TEST_F(ClockTest, MinutesUsedAndLeftAcrossMidnight) {
  Door& d = door();
  d.host.door_file.set_logon_minute(1430);  // 23:50
  set_time(0, 10, 0);
  d.host.door_file.set_minutes_allowed(60);
  d.host.door_file.set_prior_minutes(5);
  d.host.door_file.set_credit_minutes(-3);
  d.host.door_file.set_conference_minutes(2);
  EXPECT_EQ(minutes_used(d.clock, d.host.door_file), 20);
  EXPECT_EQ(update_time_left(d.clock, d.host.door_file), 60 + 5 - 3 + 2 - 20);
  EXPECT_EQ(d.host.door_file.minutes_left(), 44);
}

TEST_F(ClockTest, CreditsAreWholeMinutesTowardZero) {
  struct Case {
    int32_t seconds;
    int16_t minutes;
  } cases[] = {{119, 1}, {59, 0}, {-59, 0}, {-61, -1}, {300, 5}, {-300, -5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    Door& d = door();
    d.host.door_file.set_credit_minutes(10);
    add_time_credit(d, c.seconds);
    EXPECT_EQ(d.in.last_credit_minutes, c.minutes);
    EXPECT_EQ(d.host.door_file.credit_minutes(), 10 + c.minutes);
  }
}

// Sixteen bits of minutes stop at their top instead of wrapping into a loss.
TEST_F(ClockTest, LargeCreditsStopAtTheTopOfSixteenBits) {
  Door& d = door();
  d.host.door_file.set_minutes_allowed(60);
  add_time_credit(d, 60 * 32767);
  EXPECT_EQ(d.host.door_file.credit_minutes(), 32767 - 60);
  EXPECT_EQ(update_time_left(d.clock, d.host.door_file), 32767);
  add_time_credit(d, 300);
  EXPECT_EQ(d.host.door_file.credit_minutes(), 32767 - 60);
  EXPECT_EQ(update_time_left(d.clock, d.host.door_file), 32767);
  // A host file's own values past the top: still no wrap.
  d.host.door_file.set_prior_minutes(32767);
  EXPECT_EQ(update_time_left(d.clock, d.host.door_file), 32767);
  d.host.door_file.set_prior_minutes(0);
  check_time_limit(d);
  EXPECT_FALSE(d.host.call_ending);

  // The event still cuts the call to the minute beneath such a credit.
  d.host.pcb.event_set = true;
  d.host.pcb.event_time = "12:45";
  d.host.pcb.event_before = 5;
  EXPECT_TRUE(apply_event_limit(d, 1));
  EXPECT_EQ(update_time_left(d.clock, d.host.door_file), 40);
}

TEST_F(ClockTest, CreditNeverCarriesPastTheEvent) {
  Door& d = door();
  // 12:00 now, the event at 12:45, off 5 minutes ahead: 40 minutes to go.
  schedule_event("12:45", 5);
  d.host.door_file.set_minutes_allowed(30);
  d.in.event_notice_pending = false;
  add_time_credit(d, 600);  // 30 + 10 = 40: still within
  EXPECT_EQ(update_time_left(d.clock, d.host.door_file), 40);
  add_time_credit(d, 600);  // 50 would pass the event
  EXPECT_EQ(update_time_left(d.clock, d.host.door_file), 40);
  // Taking time away never consults the event.
  d.host.pcb.event_time = "12:10";
  add_time_credit(d, -120);
  EXPECT_EQ(update_time_left(d.clock, d.host.door_file), 38);
}

TEST_F(ClockTest, EventCutShowsItsNoticeOnce) {
  Door& d = door();
  // Logon 23:00, now 23:30, the event at 02:00 and off 5 minutes ahead:
  // 1560 - 1415 = 145 minutes to go.
  d.host.door_file.set_logon_minute(23 * 60);
  set_time(23, 30, 0);
  d.host.door_file.set_minutes_allowed(230);  // 200 left
  schedule_event("02:00", 5);
  EXPECT_TRUE(apply_event_limit(d, 1));
  EXPECT_EQ(update_time_left(d.clock, d.host.door_file), 145);
  std::string shown = sent();
  EXPECT_NE(
      shown.find("Time limit reduced from (200) because an event is scheduled in 145 minutes."),
      std::string::npos)
      << shown;

  // Ten minutes later a credit is cut back silently.
  set_time(23, 40, 0);
  add_time_credit(d, 1200);
  EXPECT_EQ(update_time_left(d.clock, d.host.door_file), 135);
  EXPECT_EQ(sent().find("Time limit reduced"), std::string::npos);
}

TEST_F(ClockTest, EventQuestionsByMode) {
  Door& d = door();
  // No event: nothing, in either mode.
  EXPECT_FALSE(apply_event_limit(d, 1));
  EXPECT_FALSE(apply_event_limit(d, 0));
  EXPECT_EQ(update_time_left(d.clock, d.host.door_file), 60);

  // The event far away: it does not bound the call.
  schedule_event("18:00", 0);
  EXPECT_FALSE(apply_event_limit(d, 1));
  EXPECT_FALSE(apply_event_limit(d, 0));
  EXPECT_EQ(update_time_left(d.clock, d.host.door_file), 60);

  // Mode 0 asks whether the event's own time has come (the minutes the
  // caller is due off ahead of it do not count).
  schedule_event("12:03", 3);
  EXPECT_FALSE(apply_event_limit(d, 0));
  schedule_event("12:00", 3);
  EXPECT_TRUE(apply_event_limit(d, 0));

  // The host may forbid shortening the call.
  door_ = std::make_unique<Door>();
  set_time(12, 0, 0);
  door().host.door_file.set_logon_minute(12 * 60);
  door().host.door_file.set_minutes_allowed(60);
  schedule_event("12:30", 0);
  door().host.pcb.event_no_shorten = true;
  EXPECT_TRUE(apply_event_limit(door(), 1));  // the event still bounds the call
  EXPECT_EQ(update_time_left(door().clock, door().host.door_file), 60);
}

TEST_F(ClockTest, TimeLeftBeforeTheMorePrompt) {
  Door& d = door();
  d.host.graphics_on = true;
  d.host.door_file.set_minutes_allowed(45);
  update_time_left(d.clock, d.host.door_file);
  sent();
  show_time_left(d);
  EXPECT_EQ(sent(), "\x1b[0;1;33m(\x1b[0;1;31m45 left\x1b[0;1;33m) ");
}

TEST_F(ClockTest, TimeLimitIsNotEnforcedDuringChat) {
  Door& d = door();
  d.host.door_file.set_minutes_allowed(0);
  d.in.chat_active = true;
  check_time_limit(d);
  EXPECT_FALSE(d.host.call_ending);
  d.in.chat_active = false;
  check_time_limit(d);
  EXPECT_TRUE(d.host.call_ending);
  EXPECT_NE(caller_log().find("      Time Limit Exceeded!"), std::string::npos);
  // Reported once.
  check_time_limit(d);
  EXPECT_EQ(count_of(caller_log(), "Time Limit Exceeded!"), 1u);
}

}  // namespace
}  // namespace wn::test
