// The input layer driven by a caller on the line: what the caller types
// goes through the serial driver, and what the door sends comes back.

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include <sys/resource.h>

#include "platform/idle.h"
#include "serial/serial_port.h"
#include "terminal/caller_keys.h"
#include "terminal/keys.h"
#include "terminal/line_input.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "tests/support/virtual_caller.h"
#include "tests/terminal/input_harness.h"
#include "util/dates.h"

namespace wn::test {
namespace {

class CallerInputTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    caller_.attach(door());
    door().host.local_connection = false;
  }
  // Runs the door while the caller reads on another thread (the caller
  // keeps reading as a terminal does, so the door's output never backs
  // up); returns what the caller saw up to `until`.
  template <typename Run>
  std::string while_reading(std::string until, Run run) {
    std::string seen;
    std::thread reader([&] { seen = caller_.read_until(until, std::chrono::seconds(30)); });
    run();
    drain_output(door());  // as the door's next wait would
    reader.join();
    return seen;
  }

  // The caller's bytes have reached the door's end of the line.
  bool wait_readable_soon(Door& d) {
    const int fds[] = {d.line.fd()};
    return platform::wait_readable(fds, 5000);
  }

  VirtualCaller caller_;
};

TEST_F(CallerInputTest, OneLineAnswersTwoPrompts) {
  Door& d = door();
  caller_.send("y;n\r");
  prompt_line(d, "Add a wallnote?", "(Y/N) ");
  next_input_word(d);
  EXPECT_EQ(d.in.input_word, "Y");
  // The next question is answered from what was typed ahead.
  ASSERT_FALSE(d.in.command_buffer.empty());
  next_input_word(d);
  EXPECT_EQ(d.in.input_word, "N");
  std::string seen = caller_.read_until("y;n");
  EXPECT_NE(seen.find("Add a wallnote? (Y/N) "), std::string::npos);
}

TEST_F(CallerInputTest, NonStopSuffixRunsTheListingWithoutMorePrompts) {
  Door& d = door();
  caller_.send("y;ns\r");
  prompt_line(d, "Show the wall?", "(Y/N) ");
  next_input_word(d);
  EXPECT_EQ(d.in.input_word, "Y");
  EXPECT_TRUE(d.in.command_buffer.empty());
  for (int line = 0; line < 100; ++line) {
    ASSERT_FALSE(more_check(d));
    send_line(d, "a wallnote");
  }
  EXPECT_EQ(sent().find("More:"), std::string::npos);
}

TEST_F(CallerInputTest, MoreAnswersFromTheCaller) {
  Door& d = door();
  d.host.user.set_page_length(10);
  d.out.line_count = 11;
  caller_.send("?\rwall\r");
  EXPECT_TRUE(more_check(d));
  // Help, the question again, then the word kept as the next command.
  EXPECT_EQ(d.in.command_buffer, "WALL");
  std::string seen = caller_.read_until("wall");
  EXPECT_EQ(count_of(seen, "More: "), 2u);
}

TEST_F(CallerInputTest, EndOfInputByteFromTheModemIsIgnored) {
  caller_.send(
      "\xe3"
      "a");
  EXPECT_EQ(get_key(door()), 'a');
}

TEST_F(CallerInputTest, HangUpEndsTheWait) {
  Door& d = door();
  caller_.hang_up();
  EXPECT_EQ(get_key(d), kKeyCallEnding);
  EXPECT_TRUE(d.host.call_ending);
  EXPECT_NE(caller_log().find("      Carrier Lost ..."), std::string::npos);
  std::string s = "typed";
  input_line(d, s, 20, true, false);
  EXPECT_EQ(s, "\xe3");
}

// What the caller sent before hanging up was typed while the caller was
// there: the line it finished is whole, then the call ends.
TEST_F(CallerInputTest, BytesSentBeforeTheHangUpAreTakenFirst) {
  Door& d = door();
  caller_.send("last words\r");
  caller_.hang_up();
  ASSERT_TRUE(wait_readable_soon(d));
  std::string answer;
  EXPECT_TRUE(input_line_plain(d, answer, 40));
  EXPECT_EQ(answer, "last words");
  EXPECT_FALSE(input_line_plain(d, answer, 40));
  EXPECT_EQ(answer, "\xe3");
  EXPECT_TRUE(d.host.call_ending);
}

// A cursor key's sequence waits for each next byte for ten character times
// at the line's speed, at least 50 ms, counted from the byte before: a
// sequence in pieces is one key at any speed; a pause longer than that
// gives it up. Time is given, not waited for.
TEST(CallerEscapeWait, TheWindowRunsBetweenBytesAtTheLinesSpeed) {
  EXPECT_EQ(caller_escape_window_ms(0), 50);
  EXPECT_EQ(caller_escape_window_ms(50), 50);  // no speed a line has
  EXPECT_EQ(caller_escape_window_ms(300), 334);
  EXPECT_EQ(caller_escape_window_ms(1200), 84);
  EXPECT_EQ(caller_escape_window_ms(2400), 50);
  EXPECT_EQ(caller_escape_window_ms(115200), 50);

  using Kind = CallerSequence::Kind;
  struct Case {
    const char* what;
    int32_t bps;
    int32_t gap_ms;  // between the bytes
    Kind outcome;
  } cases[] = {
      {"ctrl-up in pieces, 30 ms apart", 14400, 30, Kind::complete},
      {"pieces 60 ms apart at 14400", 14400, 60, Kind::lone},
      {"at 300 bps, a character time apart", 300, 34, Kind::complete},
      {"at 300 bps, 300 ms apart", 300, 300, Kind::complete},
      {"at 300 bps, 400 ms apart", 300, 400, Kind::lone},
  };
  const std::string sequence = "\x1b[1;5A";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The door looks when a byte arrives or its wait runs out.
    int32_t now = 1000;
    size_t have = 1;
    EscapeWait wait(caller_escape_window_ms(c.bps), now);
    EscapeWait::Step step = wait.look(sequence.substr(0, have), now);
    while (step.kind == Kind::partial) {
      ASSERT_GT(step.wait_ms, 0);
      const auto next_byte = static_cast<int32_t>(1000 + have * c.gap_ms);
      if (now + step.wait_ms < next_byte) {
        now += step.wait_ms;
      } else {
        now = next_byte;
        ++have;
      }
      step = wait.look(sequence.substr(0, have), now);
    }
    EXPECT_EQ(step.kind, c.outcome);
    if (c.outcome == Kind::complete) {
      EXPECT_EQ(step.length, sequence.size());
    }
  }
  // A clock that went back gives the sequence up rather than wait on.
  EscapeWait wait(50, 5000);
  EXPECT_EQ(wait.look("\x1b[", 5010).kind, Kind::partial);
  EXPECT_EQ(wait.look("\x1b[", 4000).kind, Kind::lone);
}

// A caller's cursor and function keys arrive as ANSI/VT sequences: a whole
// one is a key that types nothing, while an ESC that no sequence follows
// still erases the answer.
TEST_F(CallerInputTest, CursorKeySequencesTypeNothing) {
  Door& d = door();
  struct Case {
    const char* what;
    std::string typed;
    std::string answer;
  } cases[] = {
      {"up, CSI", "ab\x1b[Ac\r", "abc"},
      {"up, SS3", "ab\x1bOAc\r", "abc"},
      {"shift-F5", "ab\x1b[15;2~c\r", "abc"},
      {"the linux console's F1", "ab\x1b[[Ac\r", "abc"},
      {"two in a row", "a\x1b[D\x1b[Cb\r", "ab"},
      {"a lone ESC",
       "ab\x1b"
       "c\r",
       "c"},
      {"ESC [ cut off by Enter: no sequence", "ab\x1b[\r", "["},
      {"ESC [ and a control code: no sequence", "ab\x1b[1\x01z\r", "[1z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    caller_.send(c.typed);
    std::string answer;
    input_line_plain(d, answer, 40);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(d.port.receive.count, 0);
  }
}

// With the real clock: a lone ESC from the caller waits only a moment for
// the rest of a sequence, then erases the answer.
TEST_F(CallerInputTest, ALoneEscFromTheCallerActsWithinAMoment) {
  Door& d = door();
  d.clock.unset();
  d.host.door_file.set_logon_minute(minutes_since_midnight(d.clock));
  std::chrono::steady_clock::duration latency{};
  std::thread caller([&] {
    caller_.send("ab");
    caller_.read_until("ab");
    const auto sent_at = std::chrono::steady_clock::now();
    caller_.send("\x1b");
    caller_.read_until("\b \b\b \b");
    latency = std::chrono::steady_clock::now() - sent_at;
    caller_.send("c\r");
  });
  std::string answer;
  input_line_plain(d, answer, 40);
  caller.join();
  EXPECT_EQ(answer, "c");
  EXPECT_LT(latency, std::chrono::milliseconds(250));
  RecordProperty(
      "lone_esc_ms",
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(latency).count()));
}

// A line that cannot wake the door any more (a caller gone, whose end of
// the line reads as ready for ever) or input that nobody reads during a
// delay (a modem's answer): the door's timed waits still sleep through
// rather than wake every few milliseconds.
TEST_F(CallerInputTest, TimedWaitsSleepThroughALineThatStaysReadable) {
  Door& d = door();
  d.clock.unset();
  auto wakeups = [] {
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return ru.ru_nvcsw + ru.ru_nivcsw;
  };
  caller_.send("NO CARRIER\r\n");
  ASSERT_TRUE(wait_readable_soon(d));
  long before = wakeups();
  auto start = std::chrono::steady_clock::now();
  delay_msec(d, 300);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_LE(wakeups() - before, 5);  // slices of 10 ms would be 30

  caller_.hang_up();
  EXPECT_FALSE(carrier_present(d));
  before = wakeups();
  start = std::chrono::steady_clock::now();
  delay_msec(d, 300);
  wait_for_input(d, 300);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
  EXPECT_LE(wakeups() - before, 8);
}

TEST_F(CallerInputTest, FloodOfEveryByteNeverGrowsABuffer) {
  Door& d = door();
  d.host.pcb.keyboard_timeout = 1;
  std::string flood;
  for (int round = 0; round < 2; ++round) {
    for (int c = 0; c < 256; ++c) {
      if (c != 13) flood.push_back(static_cast<char>(c));
    }
  }
  flood += std::string(10000, 'k');
  caller_.send(flood);
  std::string seen = while_reading("Keyboard Time Expired!", [&] { input_command(d, 1); });
  // The flood overran the receive ring and never sent Enter: the keyboard
  // time-out ends the call.
  EXPECT_TRUE(d.host.call_ending);
  EXPECT_EQ(d.in.command_buffer, "\xe3");
  EXPECT_LE(d.out.key_stash.size(), 255u);
  EXPECT_LE(d.out.current_line.size(), 255u);
  EXPECT_LE(d.port.receive.count, 3000);
  EXPECT_NE(seen.find("Keyboard Time Expired!"), std::string::npos);
}

TEST_F(CallerInputTest, LongAnswerIsCutAtTheFieldLength) {
  Door& d = door();
  caller_.send(std::string(300, 'x') + "\r");
  std::string seen = while_reading("\r\n", [&] { input_command(d, 0); });
  EXPECT_EQ(d.in.command_buffer, std::string(255, 'X'));
  // Each refused character gets the beep and the flashed arrow.
  EXPECT_EQ(count_of(seen, "\a\x18\b \b"), 45u);
}

// With the real clock: a waiting door sleeps, and wakes at once for a key.
TEST_F(CallerInputTest, WaitingUsesNoProcessorAndWakesAtOnce) {
  Door& d = door();
  d.clock.unset();
  d.host.door_file.set_logon_minute(minutes_since_midnight(d.clock));
  const std::clock_t cpu_before = std::clock();
  EXPECT_EQ(get_key_within(d, 1000), kKeyNone);
  const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_before) / CLOCKS_PER_SEC;
  EXPECT_LT(cpu_ms, 100.0);
  RecordProperty("cpu_ms_per_idle_second", std::to_string(cpu_ms));

  auto sent_at = std::chrono::steady_clock::now();
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sent_at = std::chrono::steady_clock::now();
    caller_.send("z");
  });
  const uint8_t key = get_key(d);
  const auto latency = std::chrono::steady_clock::now() - sent_at;
  typist.join();
  EXPECT_EQ(key, 'z');
  EXPECT_LT(latency, std::chrono::milliseconds(50));
  RecordProperty(
      "wake_latency_us",
      std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(latency).count()));
}

// With the real clock, a long wait for a key is a few sleeps, not a slice
// every few milliseconds: the waiting thread hardly ever wakes.
TEST_F(CallerInputTest, WaitingForAKeyWakesOnlyForInputAndItsMarks) {
  Door& d = door();
  d.clock.unset();
  d.host.door_file.set_logon_minute(minutes_since_midnight(d.clock));
  auto wakeups = [] {
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return ru.ru_nvcsw;
  };
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    caller_.send("k");
  });
  const long before = wakeups();
  const uint8_t key = get_key(d);
  const long woke = wakeups() - before;
  typist.join();
  EXPECT_EQ(key, 'k');
  // A new second of the day may fall inside; slices of 10 ms would be 150.
  EXPECT_LE(woke, 10);
}

}  // namespace
}  // namespace wn::test
