// Waiting for keys: the order of the sources, the keyboard time-out and
// the time limit.

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "terminal/key_wait.h"
#include "terminal/keys.h"
#include "tests/terminal/input_harness.h"
#include "util/dates.h"

namespace wn::test {
namespace {

class KeysTest : public InputTest {};

TEST_F(KeysTest, StashedKeysComeBeforeTheKeyboard) {
  Door& d = door();
  d.out.key_stash = "ab";
  type("c");
  EXPECT_EQ(get_key(d), 'a');
  EXPECT_EQ(get_key(d), 'b');
  EXPECT_EQ(get_key(d), 'c');
}

TEST_F(KeysTest, EndOfInputTypedLocallyIsNoKey) {
  Door& d = door();
  type("\xe3");
  EXPECT_EQ(get_key(d), kKeyNone);
  EXPECT_FALSE(d.host.call_ending);
}

TEST_F(KeysTest, KeyFileFeedsKeysUntilItsEnd) {
  Door& d = door();
  auto name = dir_ / "KEYS.TXT";
  std::ofstream(name) << "xy";
  assign_text_file(d, d.in.key_file, name.string());
  ASSERT_EQ(open_text_read(d, d.in.key_file), 0);
  type("z");
  EXPECT_EQ(get_key(d), 'x');
  EXPECT_EQ(get_key(d), 'y');
  EXPECT_EQ(get_key(d), 'z');
  EXPECT_EQ(d.in.key_file.mode, TextMode::closed);
}

TEST_F(KeysTest, WaitingKeyWithinTime) {
  Door& d = door();
  const int start = seconds_now();
  EXPECT_EQ(get_key_within(d, 500), kKeyNone);
  EXPECT_GE(seconds_now() - start, 0);
  EXPECT_LE(seconds_now() - start, 1);
  type("q");
  EXPECT_EQ(get_key_within(d, 500), 'q');
}

// With the real clock: the keyboard holds an ESC a moment for the rest of
// a sequence, and the key wait wakes when that moment is over, not at its
// next second to act on (up to two seconds away), so ESC acts at once.
TEST_F(KeysTest, ALoneEscAtTheKeyboardActsAtOnce) {
  Door& d = door();
  d.clock.unset();
  d.host.door_file.set_logon_minute(minutes_since_midnight(d.clock));
  int keyboard[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, keyboard), 0);
  d.keyboard.attach(keyboard[0]);
  auto typed_at = std::chrono::steady_clock::now();
  std::thread sysop([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    typed_at = std::chrono::steady_clock::now();
    ASSERT_EQ(write(keyboard[1], "\x1b", 1), 1);
  });
  const uint8_t key = get_key(d);
  const auto latency = std::chrono::steady_clock::now() - typed_at;
  sysop.join();
  d.keyboard.attach(-1);
  close(keyboard[0]);
  close(keyboard[1]);
  EXPECT_EQ(key, 27);
  EXPECT_LT(latency, std::chrono::milliseconds(250));
  RecordProperty(
      "lone_esc_ms",
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(latency).count()));
}

// The waiting second at which the key wait next has something to do: a
// minute mark (status line, beeps, the chat's clock restart), the time-out,
// or the restart after 9999 seconds; it never sleeps past one of them.
TEST(KeyWait, NextSecondToActOn) {
  struct Case {
    int32_t last_seen, limit, next;
  };
  for (const Case c :
       {Case{0, 0, 2}, Case{2, 0, 30}, Case{30, 0, 55}, Case{55, 0, 58}, Case{58, 0, 62},
        Case{0, 1, 1}, Case{100, 180, 115}, Case{178, 180, 180}, Case{200, 180, 210},
        Case{9990, 0, 10000}, Case{9998, 0, 10000}, Case{9999, 12000, 10000}}) {
    EXPECT_EQ(next_key_wait_second(c.last_seen, c.limit), c.next)
        << c.last_seen << " with a limit of " << c.limit;
  }
  // Every mark, the limit and the restart are reached from the second before.
  for (int32_t s = 1; s <= 10000; ++s) {
    const bool acts =
        s % 60 == 2 || s % 60 == 30 || s % 60 == 55 || s % 60 == 58 || s == 600 || s == 10000;
    if (acts) {
      EXPECT_EQ(next_key_wait_second(s - 1, 600), s) << s;
    }
  }
}

TEST(KeyboardTimeout, BeepsAtTheMinuteMarksOfTheLastNinetySeconds) {
  std::vector<int> beeps;
  for (int elapsed = 0; elapsed < 180; ++elapsed) {
    if (keyboard_timeout_beeps(elapsed, 180)) beeps.push_back(elapsed);
  }
  EXPECT_EQ(beeps, (std::vector<int>{115, 118, 122, 150, 175, 178}));
  for (int elapsed = 0; elapsed < 600; ++elapsed) EXPECT_FALSE(keyboard_timeout_beeps(elapsed, 0));
}

TEST_F(KeysTest, KeyboardTimeoutEndsTheCallAfterItsMinutes) {
  Door& d = door();
  d.host.pcb.keyboard_timeout = 3;
  const int start = seconds_now();
  EXPECT_EQ(get_key(d), kKeyCallEnding);
  EXPECT_EQ(seconds_now() - start, 180);
  EXPECT_TRUE(d.host.call_ending);
  std::string shown = sent();
  EXPECT_EQ(count_of(shown, "\a"), 6u);
  EXPECT_NE(shown.find("Keyboard Time Expired!"), std::string::npos);
  EXPECT_NE(caller_log().find("      Keyboard Time Expired!"), std::string::npos);
  // Once the call is ending every wait returns at once.
  EXPECT_EQ(get_key(d), kKeyCallEnding);
  EXPECT_EQ(seconds_now() - start, 180);
}

TEST_F(KeysTest, MidnightRestartsTheKeyboardTimeout) {
  Door& d = door();
  set_time(23, 59, 0);
  d.host.door_file.set_logon_minute(23 * 60 + 58);
  d.host.pcb.keyboard_timeout = 3;
  EXPECT_EQ(get_key(d), kKeyCallEnding);
  // One minute before midnight, then the full three minutes after it.
  EXPECT_EQ(seconds_now(), 3 * 60);
}

TEST_F(KeysTest, UsedUpTimeEndsTheCallOnlyForOrdinaryCallers) {
  struct Case {
    char mode;
    bool ends;
  } cases[] = {{'-', true}, {'N', true}, {'K', false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    door_ = std::make_unique<Door>();
    Door& d = door();
    set_time(12, 30, 0);
    d.host.door_mode = static_cast<DoorMode>(c.mode);
    d.host.door_file.set_logon_minute(12 * 60);
    d.host.door_file.set_minutes_allowed(30);  // exactly 0 left
    type("k");
    EXPECT_EQ(get_key(d), c.ends ? kKeyCallEnding : 'k');
    EXPECT_EQ(d.host.call_ending, c.ends);
  }
}

}  // namespace
}  // namespace wn::test
