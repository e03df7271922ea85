// The door's main sequence end to end: the real door on a sample board, the
// test playing the caller.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/cp437.h"
#include "tests/e2e/wall_board.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

// Answers "no" to the wallnote question and lets the door run out.
void decline_wallnote(VirtualCaller& caller) {
  // ASSERT_NE ends only this helper when the question never comes; the calling test goes on and
  // meets its own checks next.
  ASSERT_NE(caller.read_until("add a Wallnote? ").find("add a Wallnote? "), std::string::npos);
  caller.send("N\r");
}

TEST(Sequence, UnvalidatedCallersAreAskedFromTheirSecondCall) {
  // Security level 10 stays fixed, so only the call count and the key vary: a first call is not
  // asked, y on the second call goes on, and both N and a bare Enter end the call.
  struct Case {
    int times_on;
    const char* key;  // nullptr: not asked
    // True when the call reaches the wallnote question, false when the door logs the caller off
    // instead.
    bool goes_on;
  } cases[] = {
      {1, nullptr, true}, {2, "y", true},       {2, "N", false},
      {2, "\r", false},   {2, "\x1b[Ay", true},  // a cursor key is no answer: the question waits on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "times on " << c.times_on << ", key " << (c.key ? c.key : "-"));
    WallBoard board;
    DoorConfig config = board.config();
    config.set_ask_unvalidated(true);
    config.set_bbs_name("The Sample Board");
    board.set_config(config);
    UserRecord user = board.user(2);
    user.set_security_level(10);  // the new-user level: not yet validated
    user.set_times_on(static_cast<int16_t>(c.times_on));
    // Both the configuration and the caller's user record must be on disk before the door is
    // started below.
    board.set_user(2, user);

    VirtualCaller caller;
    DoorProcess door(caller, board.door());
    if (c.key) {
      std::string seen = caller.read_until(cp437("» "));
      EXPECT_NE(seen.find("New User"), std::string::npos) << seen;
      // The screen spells "Staff" with two CP437 ⌠ characters in place of the f's, so the expected
      // text has to do the same.
      EXPECT_NE(seen.find(cp437("Sta⌠⌠ of The Sample Board has not yet finished evaluating")),
                std::string::npos);
      caller.send(c.key);
    }
    if (c.goes_on) {
      std::string seen = caller.read_until("add a Wallnote? ");
      EXPECT_NE(seen.find("[KVZ] Wallnotes"), std::string::npos) << seen;
      if (!c.key) {
        // No earlier read took anything in this case, so the text searched runs from the door's
        // first output up to the wallnote question.
        EXPECT_EQ(seen.find("New User"), std::string::npos);
      }
      caller.send("N\r");
      EXPECT_EQ(door.wait_exit(), 0);
      EXPECT_EQ(board.caller_log().find("Off Automatically"), std::string::npos);
    } else {
      EXPECT_EQ(door.wait_exit(), 0);
      // What the door sent just before it ended may still be on the line; without this read the
      // checks for absent text could pass too early.
      caller.read_available();
      EXPECT_EQ(caller.transcript().find("add a Wallnote?"), std::string::npos);
      EXPECT_EQ(caller.transcript().find("Good "), std::string::npos);
      // Logged off by the door itself: an automatic logoff, and the host
      // finds no caller in the door file.
      EXPECT_NE(board.caller_log().find(" Off Automatically"), std::string::npos)
          << board.caller_log();
      EXPECT_EQ(board.door_file().primary[DoorFile::kUserRecordNumber], ' ');
    }
  }
}

TEST(Sequence, CallersBelowTheMinimumGoBackSilently) {
  WallBoard board;
  DoorConfig config = board.config();
  config.set_min_security(20);
  board.set_config(config);
  UserRecord user = board.user(2);
  // One below the minimum of 20, the nearest level that is still turned away.
  user.set_security_level(19);
  board.set_user(2, user);
  const std::string wall_before = WallBoard::read(board.wall_file());

  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  // Nothing is typed in this test, so the door has to end without waiting for a key.
  EXPECT_EQ(door.wait_exit(), 0);
  caller.read_available();
  EXPECT_EQ(caller.transcript().find("Wallnote"), std::string::npos) << caller.transcript();
  EXPECT_EQ(caller.transcript().find("Good "), std::string::npos);
  EXPECT_EQ(WallBoard::read(board.wall_file()), wall_before);
  // The caller goes on with the host.
  EXPECT_NE(board.door_file().primary[DoorFile::kUserRecordNumber], ' ');
}

TEST(Sequence, TheWallShowsTheNewestWallSizeNotesInOrder) {
  WallBoard board;
  WallBoard::write(board.wall_file(), wall_lines(1, 20));
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  std::string seen = caller.read_until("add a Wallnote? ");
  caller.send("N\r");
  EXPECT_EQ(door.wait_exit(), 0);

  // Each search starts where the last note was found, so a note shown out of order is missed. With
  // 20 notes in the file and 16 shown, the first expected is 20 - 16 + 1 = 5.
  size_t at = 0;
  for (int i = 5; i <= 20; ++i) {
    std::string note = "note " + std::string(i < 10 ? "0" : "") + std::to_string(i);
    size_t found = seen.find(note, at);
    ASSERT_NE(found, std::string::npos) << note << " in order";
    at = found;
  }
  // The zero padding matters here: "note 01" cannot match inside "note 10", which is on the
  // screen.
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(seen.find("note 0" + std::to_string(i)), std::string::npos);
}

TEST(Sequence, GraphicsHeadingAndColourShorthand) {
  WallBoard board;
  DoorConfig config = board.config();
  // Ten characters make the heading 36 columns wide: 6 blanks, the 10 of the name, the 12 of " -
  // Wallnotes" and 8 blanks.
  config.set_bbs_name("0123456789");
  board.set_config(config);
  WallBoard::write(board.wall_file(), "|9Hi |14there|\r\n");
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  std::string seen = caller.read_until("add a Wallnote? ");
  caller.send("N\r");
  EXPECT_EQ(door.wait_exit(), 0);

  const std::string lower(36, '\xDC'), upper(36, '\xDF');
  EXPECT_NE(seen.find(lower + "\r\n"), std::string::npos) << seen;
  // The search above would also match the end of a longer bar; finding no run of 37 pins the width
  // at exactly 36.
  EXPECT_EQ(seen.find(lower + '\xDC'), std::string::npos);
  EXPECT_NE(seen.find(upper + "\r\n"), std::string::npos);
  EXPECT_EQ(seen.find(upper + '\xDF'), std::string::npos);
  EXPECT_NE(seen.find("      0123456789 - Wallnotes        "), std::string::npos);
  // Both digits of |14 are taken as one colour number, giving 1;33, while |9 gives 1;34. The last
  // | has no number after it and is shown as it is.
  EXPECT_NE(seen.find("\x1b[0;1;34mHi \x1b[0;1;33mthere|"), std::string::npos) << seen;
}

TEST(Sequence, CallersWithoutGraphicsGetTheTextHeading) {
  WallBoard board({"--graphics", "N"});
  WallBoard::write(board.wall_file(), "|9Hi |14there|\r\n");
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  std::string seen = caller.read_until("add a Wallnote? ");
  caller.send("N\r");
  EXPECT_EQ(door.wait_exit(), 0);

  // The same note as in the graphics test: its colour codes are dropped without a trace, the lone
  // | stays, and the text stands in quotes under the box. cp437() turns the box characters into
  // the bytes the door sends.
  EXPECT_NE(seen.find(cp437("┌─────────────┐\r\n│  WALLNOTES  │\r\n└─────────────┘\r\n\r\n"
                            " \"Hi there|\" \r\n")),
            std::string::npos)
      << seen;
  EXPECT_EQ(seen.find('\xDC'), std::string::npos);
  EXPECT_EQ(seen.find('\x1b'), std::string::npos);
}

// The cases sit on the edges: 11:59 is still morning, 12:00 is already afternoon and 18:00 is
// already evening.
TEST(Sequence, GreetsByTheTimeOfDay) {
  struct Case {
    const char* now;
    const char* logon;
    const char* greeting;
  } cases[] = {
      {"2026-12-16 11:59:00", "11:50", "Good morning, Mary."},
      {"2026-12-16 12:00:00", "11:50", "Good afternoon, Mary."},
      {"2026-12-16 18:00:00", "17:50", "Good evening, Mary."},
  };
  for (const Case& c : cases) {
    // The logon lies 9 or 10 minutes before the door's clock in each case, well inside the 120
    // minutes given.
    WallBoard board({"--logon", c.logon, "--minutes", "120"});
    UserRecord user = board.user(2);
    user.set_user_name("MARY  ANN");  // the double blank ends the name
    board.set_user(2, user);
    VirtualCaller caller;
    DoorProcess door(caller, board.door(c.now));
    // The greeting is looked for only once the wallnote question has been answered, since the door
    // waits there first.
    decline_wallnote(caller);
    std::string seen = caller.read_until(c.greeting);
    EXPECT_NE(seen.find(c.greeting), std::string::npos) << c.now << "\n" << seen;
    EXPECT_EQ(seen.find("Ann"), std::string::npos);
    EXPECT_EQ(door.wait_exit(), 0);
  }
}

TEST(Sequence, AMissingOrShortConfigurationStopsBeforeAnyScreen) {
  struct Case {
    const char* what;
    size_t size;  // bytes of WALLNOTE.CNF kept; npos: no file
    // The blank after the number keeps "2 " from matching a longer code that merely starts with 2.
    const char* error;
  } cases[] = {
      {"missing", std::string::npos, "Runtime error: 2 "},
      {"short", 1567, "Runtime error: 100 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WallBoard board;
    // Read before the file is removed, because the short case writes the first 1567 bytes of this
    // record back.
    std::string record = WallBoard::read(board.path("DOOR/WALLNOTE.CNF"));
    std::filesystem::remove(board.path("DOOR/WALLNOTE.CNF"));
    // The missing case must skip the write: substr with npos would put the whole record back.
    if (c.size != std::string::npos)
      WallBoard::write(board.path("DOOR/WALLNOTE.CNF"), record.substr(0, c.size));
    VirtualCaller caller;
    DoorProcess door(caller, board.door());
    EXPECT_EQ(door.wait_exit(std::chrono::seconds(30)), 99);
    caller.read_available();
    EXPECT_EQ(caller.transcript().find("Wallnotes"), std::string::npos) << caller.transcript();
    EXPECT_NE(WallBoard::read(board.path("DOOR/$door.err")).find(c.error), std::string::npos)
        << WallBoard::read(board.path("DOOR/$door.err"));
    // No default record is made.
    EXPECT_EQ(std::filesystem::exists(board.path("DOOR/WALLNOTE.CNF")),
              c.size != std::string::npos);
  }
}

TEST(Sequence, ForcedGraphicsAreAnnouncedOnceAndUsedForEveryScreen) {
  // The host says the caller has no graphics, so colour can only come from the setting forced
  // below.
  WallBoard board({"--graphics", "N"});
  DoorConfig config = board.config();
  config.set_force_graphics(true);
  board.set_config(config);
  VirtualCaller caller;
  DoorProcess door(caller, board.door());
  std::string seen = caller.read_until("add a Wallnote? ");
  caller.send("N\r");
  EXPECT_EQ(door.wait_exit(), 0);

  // The first line still without colour, the second already in it.
  size_t notice = seen.find("\r\nThe SysOp requires that Ansi be used.\r\n\x1b[");
  // The position is used in the checks that follow, so the test stops here if the notice is not
  // found.
  ASSERT_NE(notice, std::string::npos) << seen;
  // The first escape of the whole call comes right after the notice's first line: 2 bytes of line
  // end, 37 of text and 2 of line end make 41.
  EXPECT_EQ(seen.find('\x1b'), notice + 41);
  EXPECT_NE(seen.find("Ansi graphics enabled.\r\n"), std::string::npos);
  // The first and the last match are the same one, so the notice is sent once.
  EXPECT_EQ(seen.find("The SysOp requires"), seen.rfind("The SysOp requires"));
  EXPECT_LT(notice, seen.find("[KVZ] Wallnotes"));
  // The bar is 26 columns plus the length of the board's name, 16 here; the ten-character name in
  // the graphics test gives 36 by the same sum.
  EXPECT_NE(seen.find(std::string(26 + 16, '\xDC')), std::string::npos) << "the graphics heading";
}

}  // namespace
}  // namespace wn::test
