// The door from its command line to its exit: usage, the polled path and
// the configuration-file word, the write-back for the host, local mode, and
// a door file that names no caller.

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/startup_harness.h"
#include "tests/support/sysop_pty.h"

namespace wn::test {
namespace {

using namespace std::chrono_literals;

class StartupExitTest : public StartupTest {};

constexpr const char* kUsage =
    "Usage:   WALLNOTE CONFIG_FILE SYSTEM_DIR [MODE] [LOCAL]\n         WALLNOTE CONFIG_FILE DROP_FILE [LOCAL]\nExample: WALLNOTE WALLNOTE.CNF D:\\PCB2 LOCAL\n";

TEST_F(StartupExitTest, TooFewWordsStopWithTheUsageError) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, std::vector<std::string>{"WALLNOTE.CNF"}}) {
    SCOPED_TRACE(args.size());
    bbs.remove("DOOR/$door.err");
    DoorProcess door(options(args, kFastClock));
    EXPECT_EQ(door.wait_exit(), 99);
    EXPECT_EQ(door_err(), "01-15-26 12:00 (node ?)  in " +
                              std::string(args.empty() ? "" : "WALLNOTE") +
                              " 3.44 of 06-17-92\r\n Error:  Invalid command parameters\r\n");
    // No screen to show it on: standard error has it.
    EXPECT_NE(door.output().find(kUsage), std::string::npos) << door.output();
  }
}

// --help and --version answer at once; nothing of it, nor of the usage,
// reaches a caller whose line is the door's standard streams.
TEST_F(StartupExitTest, HelpVersionAndUsageNeverReachTheCaller) {
  struct Case {
    std::vector<std::string> args;
    std::string shown;  // on standard output or error without a caller
    int code;
  } cases[] = {
      {{"--help"}, "wallnote --check", 0},
      {{"--help", "C:\\PCB"}, "CALLER_CHARSET", 0},
      {{"--version"}, "Wallnotes Door v1.7f (10-5-92)\n", 0},
      {{"WALLNOTE.CNF"}, kUsage, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    DoorProcess alone(options(c.args, kFastClock));
    EXPECT_EQ(alone.wait_exit(), c.code);
    EXPECT_NE(alone.output().find(c.shown), std::string::npos) << alone.output();

    VirtualCaller caller(VirtualCaller::Kind::pty);
    DoorProcess::Options o = options(c.args, kFastClock);
    o.caller_on_terminal = true;
    o.env.emplace_back("TERM", "xterm");
    DoorProcess door(caller, o);
    EXPECT_EQ(door.wait_exit(), c.code);
    caller.read_available();
    EXPECT_EQ(caller.transcript(), "");
  }
}

// Someone typing the command at a terminal gets the usage once, on
// standard error: no full screen, no error record, no pause.
TEST_F(StartupExitTest, UsageAtATerminalIsTheUsageAlone) {
  VirtualCaller terminal(VirtualCaller::Kind::pty);
  DoorProcess::Options o = options({"WALLNOTE.CNF"});  // no fast clock: no pause either
  o.caller_on_terminal = true;
  o.env.emplace_back("COMDEV", "fd:9");  // the caller's line is elsewhere
  o.env.emplace_back("TERM", "xterm");
  DoorProcess door(terminal, o);
  EXPECT_EQ(door.wait_exit(5s), 99);
  terminal.read_available();
  const std::string seen = terminal.transcript();
  EXPECT_EQ(seen.find("\x1b[?1049h"), std::string::npos) << seen;
  const std::string usage = "Usage:   WALLNOTE CONFIG_FILE SYSTEM_DIR [MODE] [LOCAL]";
  const size_t first = seen.find(usage);
  ASSERT_NE(first, std::string::npos) << seen;
  EXPECT_EQ(seen.find(usage, first + 1), std::string::npos) << seen;
  EXPECT_FALSE(bbs.exists("DOOR/$door.err"));
}

// A stop at start-up tells whoever started the door why, on standard error
// and in the error record, naming the setting - but never on the caller's
// line when standard error is that line.
TEST_F(StartupExitTest, StartUpStopsSayWhyOnStandardErrorButNotToTheCaller) {
  const std::string why =
      "drive C: is not mapped; set DOSDRIVE_C to the directory that stands for C:";
  {  // From the sysop's terminal, the caller's line elsewhere.
    VirtualCaller terminal(VirtualCaller::Kind::pty);
    DoorProcess::Options o = options({"WALLNOTE.CNF", "C:\\PCB"}, kFastClock);
    o.caller_on_terminal = true;
    o.env.emplace_back("COMDEV", "fd:9");
    set_env(o.env, "DOSDRIVE_C", "");
    DoorProcess door(terminal, o);
    EXPECT_EQ(door.wait_exit(), 99);
    terminal.read_available();
    const std::string seen = terminal.transcript();
    const size_t stop = seen.find("wallnote: Error: [9,990] Can't open: C:\\PCB\\PCBOARD.SYS");
    ASSERT_NE(stop, std::string::npos) << seen;
    EXPECT_NE(seen.find("wallnote: " + why, stop), std::string::npos) << seen;
    EXPECT_NE(door_err().find("\r\n  " + why + "\r\n"), std::string::npos) << door_err();
  }
  bbs.remove("DOOR/$door.err");
  {  // A host that starts the door on the caller's terminal.
    VirtualCaller caller(VirtualCaller::Kind::pty);
    DoorProcess::Options o = options({"WALLNOTE.CNF", "C:\\PCB"}, kFastClock);
    o.caller_on_terminal = true;
    set_env(o.env, "DOSDRIVE_C", "");
    DoorProcess door(caller, o);
    EXPECT_EQ(door.wait_exit(), 99);
    caller.read_available();
    EXPECT_EQ(caller.transcript().find("DOSDRIVE_C"), std::string::npos) << caller.transcript();
    EXPECT_NE(door_err().find(why), std::string::npos) << door_err();
  }
}

// The settings of the caller's line: a form or value the door does not
// know, and a port where nobody listens, each name what to change.
TEST_F(StartupExitTest, LineSettingsAtFaultAreNamed) {
  struct Case {
    const char* setting;
    const char* value;
    const char* record;
    const char* why;
  } cases[] = {
      {"COMDEV", "bogus:1", "Error: [1] Can't open: bogus:1",
       "COMDEV=bogus:1 is not a form of the caller's line; set COMDEV to"},
      {"COMDEV", "fd:47", "Error: [6] Can't open: fd:47",
       "descriptor 47 is not open; the host must hand the caller's connection over as "
       "descriptor 47"},
      {"COMDEV", "tcp:127.0.0.1:1", "Error: [2] Can't open: tcp:127.0.0.1:1",
       "nothing accepts connections at 127.0.0.1 port 1; the host must listen there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    bbs.remove("DOOR/$door.err");
    VirtualCaller caller;
    DoorProcess::Options o = options({"WALLNOTE.CNF", "C:\\PCB"}, kFastClock);
    o.env.emplace_back(c.setting, c.value);
    DoorProcess door(caller, o);
    EXPECT_EQ(door.wait_exit(), 99);
    EXPECT_NE(door_err().find(c.record), std::string::npos) << door_err();
    EXPECT_NE(door_err().find(c.why), std::string::npos) << door_err();
    EXPECT_NE(door.output().find(c.why), std::string::npos) << door.output();
    // A line that never opened was never lost.
    EXPECT_EQ(bbs.caller_log().find("Carrier Lost"), std::string::npos) << bbs.caller_log();
  }
}

// COMDEV names descriptor 3 (the manual's own example), or a DOOR32.SYS
// names handle 3, but the host handed over none: the door's own pipes and
// files must not stand in for it. The call stops at start naming where the
// line was named, as for any descriptor not there: no log-off lines, no
// caller-list entry, the door file left as it was. The check says the same.
TEST_F(StartupExitTest, ADescriptorTheHostDidNotHandOverStopsTheStart) {
  struct Case {
    std::vector<std::string> tree;  // beyond the fixture's (empty: the fixture's tree)
    const char* comdev;
    const char* record;
    std::string why;
    const char* log;  // the caller log of the tree
  } cases[] = {
      {{},
       "fd:3",
       "Error: [6] Can't open: fd:3",
       "descriptor 3 is not open; the host must hand the caller's connection over as descriptor 3 "
       "(COMDEV=fd:3)",
       "PCB/MAIN/CALLER"},
      // A socket the host hands over: line 2 is the descriptor.
      {{"--dropfile", "door32", "--comm", "2", "--handle", "3"},
       "",
       "Error: [6] Can't open: fd:3",
       "descriptor 3 is not open; the host must hand the caller's connection over as descriptor 3 "
       "(fd:3 from DOOR32.SYS, COMDEV unset)",
       "DOOR/WALLNOTE.LOG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    std::optional<SampleBbs> own;
    if (!c.tree.empty()) own.emplace(with_defaults(c.tree));
    const SampleBbs& tree = own ? *own : bbs;
    const std::vector<std::string> words = {"WALLNOTE.CNF",
                                            own ? tree.drop_file() : std::string("C:\\PCB")};
    const std::string door_file = tree.read("PCB/PCBOARD.SYS");
    const std::string callers_before = tree.read("DOOR/WALLNOTE.CLL");
    // No faketime: it keeps a descriptor of its own (3) in the door. A door
    // without the sysop's screen does not pause at its stop.
    DoorProcess::Options o = options_for(tree, words, "");
    set_env(o.env, "COMDEV", c.comdev);
    DoorProcess door(DoorProcess::without_descriptor(o, 3));
    EXPECT_EQ(door.wait_exit(), 99) << door.output();
    const std::string record = tree.read("DOOR/$door.err");
    EXPECT_NE(record.find(c.record), std::string::npos) << record;
    EXPECT_NE(record.find(c.why), std::string::npos) << record;
    EXPECT_NE(door.output().find(c.why), std::string::npos) << door.output();
    const std::string log = tree.caller_log(c.log);
    EXPECT_EQ(log.find("Carrier Lost"), std::string::npos) << log;
    EXPECT_EQ(log.find("Off "), std::string::npos) << log;
    EXPECT_EQ(tree.read("DOOR/WALLNOTE.CLL"), callers_before);
    EXPECT_EQ(tree.read("PCB/PCBOARD.SYS"), door_file);

    std::vector<std::string> check_words = words;
    check_words.insert(check_words.begin(), "--check");
    DoorProcess::Options check = options_for(tree, check_words, "");
    set_env(check.env, "COMDEV", c.comdev);
    DoorProcess checked(DoorProcess::without_descriptor(check, 3));
    EXPECT_EQ(checked.wait_exit(), 1);
    EXPECT_NE(checked.output().find(c.why), std::string::npos) << checked.output();
  }
}

// A CALLER_CHARSET value the door does not know costs the caller nothing:
// code page 437, the door's own bytes, and a word to the sysop in the caller
// log and on standard error. Case and blanks around a value are typing.
TEST_F(StartupExitTest, AnUnknownCharsetServesCodePage437) {
  struct Case {
    const char* value;
    bool known;
  } cases[] = {{"latin1", false}, {"UTF8 ", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SampleBbs tree(with_defaults({}));
    VirtualCaller caller;
    DoorProcess::Options o = options_for(tree, {"WALLNOTE.CNF", "C:\\PCB"});
    o.env.emplace_back("CALLER_CHARSET", c.value);
    DoorProcess door(caller, o);
    EXPECT_EQ(door.wait_exit(), 0) << door.output();
    caller.read_available();
    EXPECT_NE(caller.transcript().find("Good afternoon"), std::string::npos);
    const std::string log = tree.caller_log();
    if (c.known) {
      EXPECT_EQ(log.find("CALLER_CHARSET"), std::string::npos) << log;
      EXPECT_EQ(door.output().find("CALLER_CHARSET"), std::string::npos) << door.output();
      continue;
    }
    EXPECT_EQ(log, entry("      CALLER_CHARSET=latin1 unknown: code page 437")) << log;
    EXPECT_EQ(door.output(),
              "wallnote: CALLER_CHARSET=latin1 is not a character set of the door, so the caller "
              "gets code page 437; set CALLER_CHARSET to cp437, utf8 or auto\n");
  }
}

// NONE chooses the polled path without any configuration file; the caller
// is served, and the host gets the door file and the record back with the
// caller still on line.
TEST_F(StartupExitTest, NoneServesTheCallerAndHandsThemBackToTheHost) {
  DoorFile f = bbs.door_file();
  f.set_conference(9);  // the exit puts the caller's conference back
  bbs.set_door_file(f, 128);
  age(bbs, "PCB/MAIN/USERS");
  UserRecord before = bbs.user(2);

  VirtualCaller caller;
  int host_copy = dup(caller.door_fd());  // the host keeps the line
  DoorProcess door(caller, options({"NONE", "C:\\PCB"}));
  std::string seen = caller.read_until("Good afternoon, Alice Archer.");
  EXPECT_NE(seen.find("Good afternoon, Alice Archer."), std::string::npos) << seen;
  EXPECT_EQ(door.wait_exit(), 0) << door.output();

  DoorFile after = bbs.door_file();
  EXPECT_EQ(bbs.door_file_size(), 128u);
  EXPECT_EQ(after.primary[DoorFile::kConference], 0);
  EXPECT_EQ(after.user_record_number(), 2);
  EXPECT_EQ(after.full_name(), f.full_name());
  EXPECT_TRUE(written(bbs, "PCB/MAIN/USERS"));
  EXPECT_EQ(bbs.user(2).bytes, before.bytes);
  EXPECT_EQ(bbs.caller_log(), "");  // an ordinary return logs nothing

  // Still on line: the host hears the caller.
  EXPECT_FALSE(caller.wait_for_hang_up(300ms));
  EXPECT_TRUE(caller.send("hello host"));
  char buf[16] = {};
  ssize_t n = 0;
  for (int i = 0; i < 100 && n <= 0; ++i, usleep(10000)) n = read(host_copy, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "hello host");
  close(host_copy);
}

// (The port is not open yet: the caller is not told.)
TEST_F(StartupExitTest, AnyOtherConfigurationWordMustNameAReadableFile) {
  VirtualCaller caller;
  DoorProcess door(caller, options({"MISSING.CNF", "C:\\PCB"}, kFastClock));
  EXPECT_EQ(door.wait_exit(), 99);
  EXPECT_NE(door_err().find("Error: [10,000] Can't open: MISSING.CNF\r\n"), std::string::npos)
      << door_err();

  VirtualCaller second;
  DoorProcess door2(second, options({"WALLNOTE.CNF", "C:\\PCB"}));
  EXPECT_EQ(door2.wait_exit(), 0) << door2.output();
}

// Local mode: the sysop as record 1; PCBOARD.SYS is neither read nor
// written (here it names no caller and record 1 is the only one).
TEST_F(StartupExitTest, LocalModeIsTheSysopWithoutTheDoorFile) {
  struct Case {
    std::vector<std::string> tree;
    const char* log;
    const char* line;
  };
  for (const Case& c :
       std::vector<Case>{{{"--users", "1", "--caller", "0"},
                          "PCB/MAIN/CALLER",
                          "01-15-26 (12:00)  SYSOP (Local) WALLNOTE"},
                         {{"--users", "1", "--caller", "0", "--nodes", "3", "--node", "2"},
                          "PCB/MAIN/CALLER2",
                          "01-15-26 (12:00) (2) SYSOP (Local) WALLNOTE"}}) {
    SCOPED_TRACE(c.log);
    auto tree = with_defaults(c.tree);
    SampleBbs local(tree);
    std::string sys = local.read("PCB/PCBOARD.SYS");
    age(local, "PCB/PCBOARD.SYS");
    age(local, "PCB/MAIN/USERS");
    SysopPty console;  // LOCAL is the sysop at the console
    DoorProcess::Options o = options_for(local, {"WALLNOTE.CNF", "C:\\PCB", "LOCAL"});
    o.sysop_terminal = console.path();
    o.env.emplace_back("TERM", "xterm");
    DoorProcess door(o);
    EXPECT_EQ(door.wait_exit(), 0) << door.output() << local.read("DOOR/$door.err");
    EXPECT_EQ(local.caller_log(c.log), entry(c.line));
    EXPECT_EQ(local.read("PCB/PCBOARD.SYS"), sys);
    EXPECT_FALSE(written(local, "PCB/PCBOARD.SYS"));
    EXPECT_TRUE(written(local, "PCB/MAIN/USERS"));  // record 1 saved
  }
}

// PRODEBUG=ON: the capture file starts with the date, time, connection and
// caller of this run.
TEST_F(StartupExitTest, DebugCaptureStartsWithTheCall) {
  SysopPty console;
  auto o = options({"WALLNOTE.CNF", "C:\\PCB", "LOCAL"});
  o.sysop_terminal = console.path();
  o.env.emplace_back("TERM", "xterm");
  o.env.emplace_back("PRODEBUG", "ON");
  o.env.emplace_back("CAPFILE", "CALL.CAP");
  DoorProcess door(o);
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  std::string cap = bbs.read("DOOR/CALL.CAP");
  EXPECT_EQ(cap.substr(0, 30), "01-15-26 12:00 (Local) SYSOP\r\n") << cap;
}

// An event before the caller's time is up shortens the call at start-up:
// logged on 11:55 with 60 minutes, event at 12:30 less 5 minutes.
TEST_F(StartupExitTest, ScheduledEventShortensTheCall) {
  bbs.set_config_line(112, "-1");
  bbs.set_config_line(113, "12:30");
  VirtualCaller caller;
  DoorProcess door(caller, options({"NONE", "C:\\PCB"}));
  std::string seen = caller.read_until("minutes.");
  EXPECT_NE(seen.find("Time limit reduced from (55) because an event is scheduled in 25 minutes."),
            std::string::npos)
      << seen;
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  EXPECT_EQ(bbs.door_file().conference_minutes(), -30);  // 60 - 30 - 5 used = 25 left
}

// A host file missing or unreadable is a fatal stop naming it, never a crash.
TEST_F(StartupExitTest, MissingOrUnreadableHostFilesStop) {
  struct Case {
    const char* file;
    bool as_directory;  // replaced by a directory of that name
    const char* message;
  };
  for (const Case& c :
       std::vector<Case>{{"PCB/PCBOARD.DAT", false, "[108] Can't open: C:\\PCB\\PCBOARD.DAT"},
                         {"PCB/MAIN/USERS", false, "[9,999] Can't open: C:\\PCB\\MAIN\\USERS"},
                         {"PCB/PCBOARD.SYS", true, "[9,990] Can't open: C:\\PCB\\PCBOARD.SYS"}}) {
    SCOPED_TRACE(c.file);
    SampleBbs tree(with_defaults({}));
    tree.remove(c.file);
    if (c.as_directory) std::filesystem::create_directory(tree.path(c.file));
    VirtualCaller caller;
    DoorProcess door(caller, options_for(tree, {"NONE", "C:\\PCB"}, kFastClock));
    EXPECT_EQ(door.wait_exit(), 99) << door.output();
    std::string err = tree.read("DOOR/$door.err");
    EXPECT_NE(err.find(std::string(" Error: ") + c.message + "\r\n"), std::string::npos) << err;
  }
}

// The word LOCAL counts only in capitals: "local" is a remote run in door
// mode 'l', which then needs a caller in the door file.
TEST_F(StartupExitTest, LowerCaseLocalIsARemoteRun) {
  bbs.remove("PCB/PCBOARD.SYS");
  DoorProcess door(options({"WALLNOTE.CNF", "C:\\PCB", "local"}, kFastClock));
  EXPECT_EQ(door.wait_exit(), 99);
  EXPECT_NE(door_err().find("[9,990] Can't open: C:\\PCB\\PCBOARD.SYS"), std::string::npos)
      << door_err();
}

// No caller in the door file: the host's $DOOR.BAT goes in the ordinary
// modes and 'R', and the door stops.
TEST_F(StartupExitTest, DoorFileWithoutACallerStops) {
  struct Case {
    std::vector<std::string> args;
    bool batch_deleted;
  };
  for (const Case& c : std::vector<Case>{{{"NONE", "C:\\PCB"}, true},
                                         {{"NONE", "C:\\PCB", "N"}, true},
                                         {{"NONE", "C:\\PCB", "R"}, true},
                                         {{"NONE", "C:\\PCB", "X"}, false}}) {
    SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : "-");
    bbs.remove("DOOR/$door.err");
    bbs.write("PCB/$DOOR.BAT", "@echo off\r\nwallnote NONE C:\\PCB\r\n");
    DoorFile f = bbs.door_file();
    put_text(f.primary, DoorFile::kUserRecordNumber, 2, "-1");
    bbs.set_door_file(f, 128);

    VirtualCaller caller;
    DoorProcess door(caller, options(c.args, kFastClock));
    EXPECT_EQ(door.wait_exit(), 99);
    EXPECT_NE(door_err().find(" Not Logged In or Invalid User Number in PCBOARD.SYS! U=12,589\r\n"),
              std::string::npos)
        << door_err();
    EXPECT_EQ(!bbs.exists("PCB/$DOOR.BAT"), c.batch_deleted);
  }
}

// What make demo does before every run: a call that ended released the
// door file (the host finds no caller); a fresh one, as a host writes for
// the next call, starts the door again with the wall as it was.
TEST_F(StartupExitTest, AFreshDoorFileStartsTheNextCallAfterARelease) {
  DoorFile released = bbs.door_file();
  for (size_t i = 9; i < 128; ++i) released.primary[i] = ' ';
  bbs.set_door_file(released, 128);
  const std::string wall = bbs.read("DOOR/WALLNOTE.DAT");
  {
    VirtualCaller caller;
    DoorProcess door(caller, options({"NONE", "C:\\PCB"}, kFastClock));
    EXPECT_EQ(door.wait_exit(), 99);
  }

  DoorProcess::Options fresh;
  fresh.program = std::string(WN_BUILD_DIR) + "/make-sample-bbs";
  fresh.args = with_defaults({});
  fresh.args.insert(fresh.args.begin(), bbs.root());
  fresh.args.push_back("--door-file-only");
  DoorProcess maker(fresh);
  EXPECT_EQ(maker.wait_exit(), 0) << maker.output();

  VirtualCaller caller;
  DoorProcess door(caller, options({"NONE", "C:\\PCB"}));
  EXPECT_NE(caller.read_until("Good afternoon, Alice Archer.").find("Alice Archer"),
            std::string::npos);
  EXPECT_EQ(door.wait_exit(), 0) << door.output();
  EXPECT_EQ(bbs.read("DOOR/WALLNOTE.DAT"), wall);
}

}  // namespace
}  // namespace wn::test
