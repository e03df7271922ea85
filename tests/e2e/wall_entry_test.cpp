// Adding a wallnote end to end: the offer, the entry screen, the reward,
// the caller log, the wall file, and the next caller's wall.

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/wall_board.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

// Runs the door and answers the wallnote question, then types `note` at the
// entry screen when there is one; returns the transcript.
std::string answer(const WallBoard& board, const std::string& reply,
                   const std::optional<std::string>& note, int* exit_code) {
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  caller.read_until("add a Wallnote? ");
  caller.read_until(": ");
  caller.send(reply + "\r");
  if (note) {
    caller.read_until("Use @X variables for color.");
    caller.read_until("-)");
    caller.send(*note + "\r");
  }
  auto code = door.wait_exit();
  *exit_code = code.value_or(-1);
  caller.read_available();
  return caller.transcript();
}

std::vector<std::string> log_lines(const std::string& log) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    lines.push_back(log.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string pad62(std::string line) {
  line.resize(62, ' ');
  return line;
}

TEST(WallEntry, AYesAddsTheNoteWithItsRewardAndLogLines) {
  for (const char* reply : {"yes", "y", "Yeah"}) {
    SCOPED_TRACE(reply);
    WallBoard board;
    WallBoard::write(board.wall_file(), wall_lines(1, 16));
    const int16_t credit_before = board.door_file().credit_minutes();
    const std::string note = std::string("|14Hello from ") + reply + " @X0Fthere";

    int code = -1;
    std::string seen = answer(board, reply, note, &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(seen.find("Your wallnote has been added! "), std::string::npos) << seen;
    // The exact legend, sent as it is.
    EXPECT_NE(seen.find("   \x1b[0;35m@X05 - Dark Magenta    \x1b[1;32m@X0A - Bright Green"
                        "\x1b[5C\x1b[37m@X0F - Bright White\x1b[0m\r\n"),
              std::string::npos);
    // 16 shown and the new one: 17 lines in the file.
    EXPECT_EQ(WallBoard::read(board.wall_file()), wall_lines(1, 16) + note + "\r\n");
    // 5 minutes for the note.
    EXPECT_EQ(board.door_file().credit_minutes(), credit_before + 5);

    std::vector<std::string> log = log_lines(board.caller_log());
    size_t added = 0;
    while (added < log.size() && log[added].find("Wallnote Added!") == std::string::npos) ++added;
    ASSERT_LT(added + 1, log.size()) << board.caller_log();
    // The door's line without its colour; the note as typed.
    EXPECT_EQ(log[added], pad62("      Wallnote Added!"));
    EXPECT_EQ(log[added + 1], pad62("      >" + note));
  }
}

TEST(WallEntry, TheNextCallerSeesTheNewestSixteen) {
  WallBoard board;
  WallBoard::write(board.wall_file(), wall_lines(1, 16));
  int code = -1;
  answer(board, "Y", "fresh note", &code);
  ASSERT_EQ(code, 0);

  std::string seen = answer(board, "N", std::nullopt, &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(seen.find("fresh note"), std::string::npos) << seen;
  EXPECT_NE(seen.find("note 02"), std::string::npos);
  EXPECT_EQ(seen.find("note 01"), std::string::npos);
}

TEST(WallEntry, AnEmptyEntryIsAbortedAndTheWallRewrittenWithoutIt) {
  WallBoard board;
  WallBoard::write(board.wall_file(), wall_lines(1, 20));
  const int16_t credit_before = board.door_file().credit_minutes();
  int code = -1;
  std::string seen = answer(board, "Y", "", &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(seen.find("Aborted."), std::string::npos) << seen;
  EXPECT_EQ(seen.find("has been added"), std::string::npos);
  EXPECT_EQ(WallBoard::read(board.wall_file()), wall_lines(5, 20));
  EXPECT_EQ(board.door_file().credit_minutes(), credit_before);
  EXPECT_EQ(board.caller_log().find("Wallnote Added!"), std::string::npos);
}

// The largest reward a sysop can set is time, never the end of the call:
// the next wait for a key (the pause after the lists) finds time left.
TEST(WallEntry, TheLargestRewardDoesNotWrapIntoTheTimeLimit) {
  WallBoard board;
  DoorConfig c = board.config();
  c.set_entry_minutes(32767);
  c.set_pause_after_lists(true);
  board.set_config(c);
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  caller.read_until("add a Wallnote? ");
  caller.read_until(": ");
  caller.send("Y\r");
  caller.read_until("-)");
  caller.send("a long stay\r");
  EXPECT_NE(caller.read_until("Enter").find("Enter"), std::string::npos) << caller.transcript();
  caller.send("\r");
  EXPECT_EQ(door.wait_exit(), 0);
  caller.read_available();
  const std::string seen = caller.transcript();
  EXPECT_NE(seen.find("Your wallnote has been added! "), std::string::npos) << seen;
  EXPECT_EQ(seen.find("Time Limit Exceeded"), std::string::npos) << seen;
  EXPECT_EQ(board.caller_log().find("Time Limit Exceeded"), std::string::npos)
      << board.caller_log();
  EXPECT_GT(board.door_file().credit_minutes(), 32767 - 60);
}

// A caller who hangs up halfway through a note leaves no note: what was
// typed is neither saved nor confirmed nor logged.
TEST(WallEntry, ANoteCutOffByAHangUpIsNoNote) {
  WallBoard board;
  WallBoard::write(board.wall_file(), wall_lines(1, 16));
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  caller.read_until("add a Wallnote? ");
  caller.read_until(": ");
  caller.send("Y\r");
  caller.read_until("-)");
  caller.send("half a nq");
  // The last key's echo: every key has reached the door.
  ASSERT_NE(caller.read_until("q").find('q'), std::string::npos) << caller.transcript();
  caller.hang_up();
  EXPECT_EQ(door.wait_exit(), 0);
  EXPECT_EQ(WallBoard::read(board.wall_file()), wall_lines(1, 16));
  EXPECT_EQ(caller.transcript().find("has been added"), std::string::npos);
  EXPECT_EQ(board.caller_log().find("Wallnote Added!"), std::string::npos) << board.caller_log();
  EXPECT_EQ(board.caller_log().find("half a nq"), std::string::npos) << board.caller_log();
}

TEST(WallEntry, AnythingButYesLeavesTheFileAlone) {
  for (const char* reply : {"N", "x", ""}) {
    SCOPED_TRACE(reply);
    WallBoard board;
    WallBoard::write(board.wall_file(), wall_lines(1, 20));
    int code = -1;
    std::string seen = answer(board, reply, std::nullopt, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen.find("Enter your wallnote"), std::string::npos);
    EXPECT_EQ(WallBoard::read(board.wall_file()), wall_lines(1, 20));
  }
}

// A note is one caller's words shown to every later caller: its colours
// work and so does @USER@ (the viewer's own name), but nothing in it
// waits, clears the screen or shows the board's paths; the host's log gets
// it as typed.
TEST(WallEntry, ACallersNoteIsDataForLaterCallersAndTheLog) {
  WallBoard board;
  const std::string note = "@WAIT@@WAIT@@CLS@$@$@BEEP@ @X0Ehi @USER@ $PLAY$";
  int code = -1;
  answer(board, "Y", note, &code);
  ASSERT_EQ(code, 0);
  const std::string wall = WallBoard::read(board.wall_file());
  EXPECT_EQ(wall.substr(wall.size() - note.size() - 2), note + "\r\n");
  std::string logged = "      >" + note;
  logged.resize(62, ' ');
  EXPECT_NE(board.caller_log().find(logged + "\r\n"), std::string::npos) << board.caller_log();

  std::string seen = answer(board, "N", std::nullopt, &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(seen.find("@WAIT@@WAIT@@CLS@$@$@BEEP@ \x1b[0;1;33mhi ALICE ARCHER $PLAY$\x1b"),
            std::string::npos)
      << seen;
  EXPECT_EQ(seen.find("@USER@"), std::string::npos);
  EXPECT_EQ(seen.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(seen.find("Press (Enter)"), std::string::npos);
  EXPECT_EQ(seen.find('\a'), std::string::npos);
}

// A caller who types far ahead of the door: what does not fit the receive
// ring waits in the line's own buffer, so the Enter after it still comes.
// The note is cut at its 75 characters; the call goes on to its end.
TEST(WallEntry, TypingFarAheadKeepsTheEnter) {
  struct Case {
    const char* name;
    VirtualCaller::Kind kind;
    bool ring_driver;  // else the polled path
  } cases[] = {
      {"socket, ring-buffer driver", VirtualCaller::Kind::socket, true},
      {"pty, ring-buffer driver", VirtualCaller::Kind::pty, true},
      {"socket, polled path", VirtualCaller::Kind::socket, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WallBoard board;
    WallBoard::write(board.wall_file(), wall_lines(1, 3));
    VirtualCaller caller(c.kind);
    DoorProcess::Options o = board.door();
    if (c.ring_driver) o.args[0] = "WALLNOTE.CNF";
    DoorProcess door(caller, o);
    caller.read_until("add a Wallnote? ");
    caller.read_until(": ");
    caller.send("Y\r");
    caller.read_until("-)");
    ASSERT_TRUE(caller.send(std::string(10000, 'L') + std::string(5, '\r'), 30s));
    EXPECT_NE(caller.read_until("Your wallnote has been added! ", 30s)
                  .find("Your wallnote has been added! "),
              std::string::npos);
    EXPECT_EQ(door.wait_exit(30s), 0) << door.output();
    EXPECT_EQ(WallBoard::read(board.wall_file()), wall_lines(1, 3) + std::string(75, 'L') + "\r\n");
    EXPECT_EQ(board.caller_log().find("Off Abnormally"), std::string::npos) << board.caller_log();
  }
}

// The caller hangs up in the same instant as the Enter that finishes a
// note, or the host signals the hang-up right after it: the note was typed
// while the caller was there, so it is saved and logged, and the call ends
// as for any hang-up.
TEST(WallEntry, ANoteFinishedJustBeforeTheHangUpIsKept) {
  for (int sig : {0, SIGHUP}) {
    for (int run = 0; run < 10; ++run) {
      SCOPED_TRACE((sig ? "SIGHUP, run " : "socket closed, run ") + std::to_string(run));
      WallBoard board;
      WallBoard::write(board.wall_file(), wall_lines(1, 3));
      VirtualCaller caller;
      DoorProcess door(caller, board.door());
      caller.read_until("add a Wallnote? ");
      caller.read_until(": ");
      caller.send("Y\r");
      caller.read_until("-)");
      const std::string note = "last words " + std::to_string(run);
      caller.send(note + "\r");
      if (sig)
        ASSERT_EQ(kill(door.pid(), sig), 0);
      else
        caller.hang_up();
      EXPECT_EQ(door.wait_exit(), 0) << door.output();
      EXPECT_EQ(WallBoard::read(board.wall_file()), wall_lines(1, 3) + note + "\r\n");
      const std::string log = board.caller_log();
      EXPECT_NE(log.find("Wallnote Added!"), std::string::npos) << log;
      EXPECT_NE(log.find(">" + note), std::string::npos) << log;
    }
  }
}

// A wall that cannot be saved (the file size limit, as a full disk): the
// caller is never told the note was added, the log says it was not saved,
// and the door stops as for any failed write.
TEST(WallEntry, ANoteThatCannotBeSavedIsNeverCalledAdded) {
  WallBoard board;
  std::string old;  // over the 1 KB limit, so that no new wall fits it
  for (int i = 0; i < 16; ++i) old += std::string(70, static_cast<char>('a' + i)) + "\r\n";
  WallBoard::write(board.wall_file(), old);
  DoorProcess::Options o = board.door("+0 x50");  // the stop's pause, fast
  o.program = "/bin/bash";
  o.args.insert(o.args.begin(), {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"",
                                 std::string(WN_BUILD_DIR) + "/wallnote"});
  VirtualCaller caller;
  DoorProcess door(caller, o);
  caller.read_until("add a Wallnote? ");
  caller.read_until(": ");
  caller.send("Y\r");
  caller.read_until("-)");
  caller.send("too late for the wall\r");
  EXPECT_EQ(door.wait_exit(30s), 99) << door.output();
  caller.read_available();
  EXPECT_EQ(caller.transcript().find("has been added"), std::string::npos) << caller.transcript();
  EXPECT_EQ(WallBoard::read(board.wall_file()), old);
  const std::string log = board.caller_log();
  EXPECT_EQ(log.find("Wallnote Added!"), std::string::npos) << log;
  const size_t not_saved = log.find("      Wallnote Not Saved!");
  EXPECT_NE(not_saved, std::string::npos) << log;
  EXPECT_LT(not_saved, log.find("Runtime error: 101")) << log;
}

}  // namespace
}  // namespace wn::test
