// The input layer driven by a caller on the line: what the caller types
// goes through the serial driver, and what the door sends comes back. The
// keys and answers run on an in-memory line and the set clock; how the door
// waits on a real line (it sleeps, and wakes at once for a key) runs on a
// socket and the real clock.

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
#include "tests/support/memory_line.h"
#include "tests/support/virtual_caller.h"
#include "tests/terminal/input_harness.h"
#include "util/dates.h"

namespace wn::test {
namespace {

// `s` up to and including the first `text`, as a terminal reads until it;
// all of it when `text` is not there.
std::string up_to(const std::string& s, std::string_view text) {
  const size_t at = s.find(text);
  return at == std::string::npos ? s : s.substr(0, at + text.size());
}

class CallerInputTest : public InputTest {
 protected:
  void SetUp() override {
    line_for_door = &line_;
    InputTest::SetUp();
    line_.attach(door());
    door().host.local_connection = false;
  }
  // What the caller saw once the door has sent all it queued (as its next
  // wait would).
  std::string seen() {
    drain_output(door());
    return line_.take_sent();
  }

  MemoryLine line_;  // before the door, which is built on it
};

// On a socket, with the real clock.
class CallerWaitTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    caller_.attach(door());
    door().host.local_connection = false;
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
  line_.type("y;n\r");
  prompt_line(d, "Add a wallnote?", "(Y/N) ");
  next_input_word(d);
  EXPECT_EQ(d.in.input_word, "Y");
  // The next question is answered from what was typed ahead.
  ASSERT_FALSE(d.in.command_buffer.empty());
  next_input_word(d);
  EXPECT_EQ(d.in.input_word, "N");
  EXPECT_NE(up_to(seen(), "y;n").find("Add a wallnote? (Y/N) "), std::string::npos);
}

TEST_F(CallerInputTest, NonStopSuffixRunsTheListingWithoutMorePrompts) {
  Door& d = door();
  line_.type("y;ns\r");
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
  line_.type("?\rwall\r");
  EXPECT_TRUE(more_check(d));
  // Help, the question again, then the word kept as the next command.
  EXPECT_EQ(d.in.command_buffer, "WALL");
  EXPECT_EQ(count_of(up_to(seen(), "wall"), "More: "), 2u);
}

TEST_F(CallerInputTest, EndOfInputByteFromTheModemIsIgnored) {
  line_.type(
      "\xe3"
      "a");
  EXPECT_EQ(get_key(door()), 'a');
}

TEST_F(CallerInputTest, HangUpEndsTheWait) {
  Door& d = door();
  line_.hang_up();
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
  line_.type("last words\r");
  line_.hang_up();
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
    line_.type(c.typed);
    std::string answer;
    input_line_plain(d, answer, 40);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(d.port.receive.count, 0);
  }
}

// With the real clock: a lone ESC from the caller waits only a moment for
// the rest of a sequence, then erases the answer.
// On the set clock: the ESC waits out its window for the rest of a
// sequence and no more, then erases the answer.
TEST_F(CallerInputTest, ALoneEscFromTheCallerActsWhenItsWindowEnds) {
  Door& d = door();
  line_.type("ab");
  line_.type_after(100, "\x1b");
  line_.type_after(1000, "c\r");
  std::string answer;
  input_line_plain(d, answer, 40);
  EXPECT_EQ(answer, "c");
  const std::string erase = "\b \b\b \b";
  EXPECT_EQ(line_.sent_by(100 + 50 - 10).find(erase), std::string::npos);
  EXPECT_NE(line_.sent_by(100 + 50 + 20).find(erase), std::string::npos);
}

TEST_F(CallerWaitTest, ALoneEscFromTheCallerActsWithinAMoment) {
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
TEST_F(CallerWaitTest, TimedWaitsSleepThroughALineThatStaysReadable) {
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
  line_.type(flood);
  input_command(d, 1);
  const std::string shown = up_to(seen(), "Keyboard Time Expired!");
  // The flood overran the receive ring and never sent Enter: the keyboard
  // time-out ends the call.
  EXPECT_TRUE(d.host.call_ending);
  EXPECT_EQ(d.in.command_buffer, "\xe3");
  EXPECT_LE(d.out.key_stash.size(), 255u);
  EXPECT_LE(d.out.current_line.size(), 255u);
  EXPECT_LE(d.port.receive.count, 3000);
  EXPECT_NE(shown.find("Keyboard Time Expired!"), std::string::npos);
}

TEST_F(CallerInputTest, LongAnswerIsCutAtTheFieldLength) {
  Door& d = door();
  line_.type(std::string(300, 'x') + "\r");
  input_command(d, 0);
  const std::string shown = seen();
  EXPECT_EQ(d.in.command_buffer, std::string(255, 'X'));
  // Each refused character gets the beep and the flashed arrow.
  EXPECT_EQ(count_of(up_to(shown, "\r\n"), "\a\x18\b \b"), 45u);
}

// With the real clock: a waiting door sleeps, and wakes at once for a key.
TEST_F(CallerWaitTest, WaitingUsesNoProcessorAndWakesAtOnce) {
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
TEST_F(CallerWaitTest, WaitingForAKeyWakesOnlyForInputAndItsMarks) {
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
