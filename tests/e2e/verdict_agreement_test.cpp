// wallnote --check gives the verdict the call gives. Each broken board is
// run twice with the same words, settings, directory and user (not root):
// once as the check, once as a real call with a scripted caller on a socket
// (COMDEV=fd:3). The check's exit code 1 must go with a call that stops
// before serving its caller (or drops it at once), 0 with a call that runs;
// a warning goes with a call that runs degraded; and every stop is over
// within a second of the caller's last key.
//
// WN_DOOR_UNDER_TEST names another wallnote to hold to the same table (a
// build of an earlier version, to measure it); the table is printed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/startup_harness.h"
#include "tests/support/text_count.h"

namespace wn::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uid_t kNobody = 65534;

std::string door_program() {
  const char* other = std::getenv("WN_DOOR_UNDER_TEST");
  return other && *other ? other : std::string(WN_BUILD_DIR) + "/wallnote";
}

// Hands the tree to the user the door runs as (root only: as any other
// user the tree is already that user's).
void give_away(const SampleBbs& tree) {
  if (geteuid() != 0) return;
  chmod(fs::path(tree.root()).parent_path().c_str(), 0755);
  chmod(tree.root().c_str(), 0755);
  for (const auto& e : fs::recursive_directory_iterator(tree.root()))
    lchown(e.path().c_str(), kNobody, kNobody);
  lchown(tree.root().c_str(), kNobody, kNobody);
}

// The door as the unprivileged user: through setpriv when the tests run as
// root, else as the current user.
void as_door_user(DoorProcess::Options& o, std::vector<std::string> words) {
  if (geteuid() == 0) {
    o.program = "/usr/bin/setpriv";
    o.args = {"--reuid=65534", "--regid=65534", "--clear-groups", door_program()};
  } else {
    o.program = door_program();
    o.args.clear();
  }
  o.args.insert(o.args.end(), words.begin(), words.end());
}

enum class Verdict { runs, warns, stops };

const char* name_of(Verdict v) {
  return v == Verdict::runs ? "runs" : v == Verdict::warns ? "warns" : "stops";
}

struct Board {
  const char* name;
  std::vector<std::string> tree;  // make-sample-bbs options beyond the defaults
  // Breaks the tree after it was handed to the door's user (chmod), or
  // before (root_owned: the tree stays root's).
  std::function<void(const SampleBbs&)> breaks;
  DoorProcess::Env env;
  Verdict expect;
  std::string check_says;  // in the check's output
  std::string call_says;   // in the call's standard error ("" : nothing asked)
  bool root_owned = false;
  bool drop_file = false;   // the words are the drop file's recipe
  std::string logged = {};  // in the caller log after the call (node 2's on 3 nodes)
  // The call stops before it waits for anything: within a second of its
  // start (its keys cannot hide a wait the door spends sending "*").
  bool stops_at_start = false;
  std::string config_word = "WALLNOTE.CNF";  // the configuration as the host names it
};

struct CheckRun {
  int code = -1;
  std::string output;
};

struct CallRun {
  int code = -1;
  std::string output;
  std::string sent;         // what the caller received
  double stop_seconds = 0;  // from the caller's last key (or the start) to the exit
  double run_seconds = 0;   // from the start to the exit
  // The same start to exit of `wallnote --version` just before, through
  // the same user switch and clock: what the machine, not the door, costs.
  double start_seconds = 0;
};

class VerdictAgreementTest : public StartupTest {
 protected:
  VerdictAgreementTest() : StartupTest({"--screens", "on"}) {}

  static std::vector<std::string> words_of(const SampleBbs& tree, const Board& b) {
    if (b.drop_file) return {b.config_word, tree.drop_file()};
    return {b.config_word, "C:\\PCB"};
  }

  static DoorProcess::Options base(const SampleBbs& tree, const Board& b) {
    DoorProcess::Options o = options_for(tree, {});
    for (const auto& [k, v] : b.env) set_env(o.env, k, v);
    return o;
  }

  static CheckRun check(const SampleBbs& tree, const Board& b) {
    DoorProcess::Options o = base(tree, b);
    // The check is told the caller's line as the call is.
    set_env(o.env, "COMDEV", "fd:3");
    for (const auto& [k, v] : b.env) set_env(o.env, k, v);
    std::vector<std::string> words = words_of(tree, b);
    words.insert(words.begin(), "--check");
    as_door_user(o, words);
    VirtualCaller line;  // descriptor 3 is open for the check as for the call
    DoorProcess p(line, o);
    CheckRun r;
    r.code = p.wait_exit(20s).value_or(-1);
    r.output = p.output();
    return r;
  }

  // A caller who answers every question with Enter (and declines to add
  // to the wall) until the door hangs up: a key once the door has sent
  // something new and then waits, so that a door that pauses or stops
  // without a word is not kept busy by keys.
  static CallRun call(const SampleBbs& tree, const Board& b) {
    DoorProcess::Options o = base(tree, b);
    CallRun r;
    {
      DoorProcess::Options v = o;
      as_door_user(v, {"--version"});
      const auto t = Clock::now();
      DoorProcess version(v);
      version.wait_exit(20s);
      r.start_seconds = std::chrono::duration<double>(Clock::now() - t).count();
    }
    as_door_user(o, words_of(tree, b));
    VirtualCaller caller;
    const auto start = Clock::now();
    auto last_key = start;
    DoorProcess door(caller, o);
    auto deadline = start + 60s;
    size_t answered = 0;  // the transcript's size at the last key
    while (door.running() && Clock::now() < deadline) {
      const std::string got = caller.read_available(20ms, 400ms);
      if (!got.empty() || !door.running() || caller.hung_up()) continue;
      const std::string& all = caller.transcript();
      if (all.size() == answered) continue;
      answered = all.size();
      const bool wall_question = all.rfind("add a Wallnote?") != std::string::npos &&
                                 all.rfind("add a Wallnote?") + 200 > all.size();
      if (caller.send(wall_question ? "N\r" : "\r", 1s)) last_key = Clock::now();
    }
    const auto end = Clock::now();
    r.code = door.wait_exit(1s).value_or(-1);
    caller.read_available(20ms, 200ms);
    r.sent = caller.transcript();
    r.output = door.output();
    r.stop_seconds = std::chrono::duration<double>(end - last_key).count();
    r.run_seconds = std::chrono::duration<double>(end - start).count();
    return r;
  }
};

TEST_F(VerdictAgreementTest, TheCheckSaysWhatTheCallDoes) {
  const Board boards[] = {
      {"a sound board", {}, nullptr, {}, Verdict::runs, "A call would start.", ""},
      {"port NONE, COMDEV set",
       {"--port", "NONE"},
       nullptr,
       {},
       Verdict::runs,
       "caller's line: COMDEV=fd:3: OK",
       ""},
      {"port NONE, COMDEV unset",
       {"--port", "NONE"},
       nullptr,
       {{"COMDEV", ""}},
       Verdict::stops,
       "PCBOARD.DAT names no port (line 52) and COMDEV is unset",
       "COMDEV is unset; set COMDEV to the caller's line"},
      {"PCBOARD.DAT shorter than the port line",
       {},
       [](const SampleBbs& t) {
         std::string dat = t.read("PCB/PCBOARD.DAT");
         size_t at = 0;
         for (int line = 0; line < 51; ++line) at = dat.find('\n', at) + 1;
         t.write("PCB/PCBOARD.DAT", dat.substr(0, at));
       },
       {},
       Verdict::warns,
       "short: it ends before line 52",
       ""},
      {"PCBOARD.DAT cut to 10 lines",
       {},
       [](const SampleBbs& t) {
         std::string dat = t.read("PCB/PCBOARD.DAT");
         size_t at = 0;
         for (int line = 0; line < 10; ++line) at = dat.find('\n', at) + 1;
         t.write("PCB/PCBOARD.DAT", dat.substr(0, at));
       },
       {},
       Verdict::stops,
       "short: it ends before line 11",
       ""},
      {"COMDEV not a form",
       {},
       nullptr,
       {{"COMDEV", "bogus:1"}},
       Verdict::stops,
       "COMDEV=bogus:1 is not a form of the caller's line",
       "COMDEV=bogus:1 is not a form of the caller's line"},
      {"COMDEV names a descriptor not open",
       {},
       nullptr,
       {{"COMDEV", "fd:47"}},
       Verdict::stops,
       "descriptor 47 is not open",
       "descriptor 47 is not open"},
      {"port NONE, COMDEV not a form",
       {"--port", "NONE"},
       nullptr,
       {{"COMDEV", "bogus:1"}},
       Verdict::stops,
       "COMDEV=bogus:1 is not a form",
       "COMDEV=bogus:1 is not a form"},
      {"the door's directory 0555, every file there but $door.err",
       {},
       [](const SampleBbs& t) {
         t.write("DOOR/WALLNOTE.CLL", "");  // a list no call has saved yet
         chown(t.path("DOOR/WALLNOTE.CLL").c_str(), kNobody, kNobody);
         chmod(t.door_dir().c_str(), 0555);
       },
       {},
       Verdict::warns,
       "a stop's record would not be kept",
       ""},
      {"the door's directory 0555, the caller list not there",
       {},
       [](const SampleBbs& t) { chmod(t.door_dir().c_str(), 0555); },
       {},
       Verdict::stops,
       "caller list: WALLNOTE.CLL (",
       "WALLNOTE.CLL"},
      {"caller log 0444",
       {},
       [](const SampleBbs& t) { chmod(t.path("PCB/MAIN/CALLER").c_str(), 0444); },
       {},
       Verdict::warns,
       "the call's lines would not be logged",
       ""},
      {"wall a dangling link",
       {},
       [](const SampleBbs& t) {
         t.remove("DOOR/WALLNOTE.DAT");
         fs::create_symlink(t.path("DOOR/GONE.DAT"), t.path("DOOR/WALLNOTE.DAT"));
       },
       {},
       Verdict::warns,
       "a symbolic link that leads nowhere",
       ""},
      {"wall a link loop",
       {},
       [](const SampleBbs& t) {
         t.remove("DOOR/WALLNOTE.DAT");
         fs::create_symlink(t.path("DOOR/WALLNOTE.DAT"), t.path("DOOR/WALLNOTE.DAT"));
       },
       {},
       Verdict::warns,
       "a symbolic link that leads nowhere",
       ""},
      // The call saves the caller list: in place, keeping its owner and links.
      {"caller list root's 0666 in root's sticky door directory",
       {},
       [](const SampleBbs& t) {
         t.write("DOOR/WALLNOTE.CLL", "");
         chown(t.path("DOOR/WALLNOTE.CLL").c_str(), 0, 0);
         chmod(t.path("DOOR/WALLNOTE.CLL").c_str(), 0666);
         chown(t.door_dir().c_str(), 0, 0);
         chmod(t.door_dir().c_str(), 01777);
       },
       {},
       Verdict::runs,
       "is sticky and the file is another user's",
       ""},
      {"caller list's lock file a directory",
       {},
       [](const SampleBbs& t) { fs::create_directory(t.path("DOOR/.WALLNOTE.CLL.lock")); },
       {},
       Verdict::stops,
       "its lock file",
       "WALLNOTE.CLL"},
      {"caller list with a second hard link",
       {},
       [](const SampleBbs& t) {
         t.write("DOOR/WALLNOTE.CLL", "");
         chown(t.path("DOOR/WALLNOTE.CLL").c_str(), kNobody, kNobody);
         fs::create_hard_link(t.path("DOOR/WALLNOTE.CLL"), t.path("PCB/CALLERS2.CLL"));
       },
       {},
       Verdict::runs,
       "names (hard links) keep sharing it",
       ""},
      {"wall frozen",
       {},
       [](const SampleBbs& t) { chmod(t.path("DOOR/WALLNOTE.DAT").c_str(), 0444); },
       {},
       Verdict::warns,
       "frozen (no write bit)",
       ""},
      {"CONFINFO and EXTUSER missing, directory not writable",
       {},
       [](const SampleBbs& t) {
         t.remove("DOOR/CONFINFO");
         t.remove("DOOR/EXTUSER");
         chmod(t.door_dir().c_str(), 0555);
       },
       {},
       Verdict::stops,
       "EXTUSER: EXTUSER (",
       "EXTUSER"},
      // No node can build CONFINFO from these: the first caller is not
      // kept waiting ten seconds for one (the stop is timed as every stop).
      {"CONFINFO to build, conference names missing",
       {},
       [](const SampleBbs& t) {
         t.remove("DOOR/CONFINFO");
         t.remove("PCB/MAIN/CNAMES");
       },
       {},
       Verdict::stops,
       "conference names: C:\\PCB\\MAIN\\CNAMES (",
       "CNAMES",
       false,
       false,
       "",
       true},
      {"CONFINFO to build, conference names empty",
       {},
       [](const SampleBbs& t) {
         t.remove("DOOR/CONFINFO");
         t.write("PCB/MAIN/CNAMES", "");
       },
       {},
       Verdict::stops,
       "holds no conference, so no CONFINFO can be built from it",
       "holds no conference, so no CONFINFO can be built from it",
       false,
       false,
       "",
       true},
      {"node status file unreadable",
       {"--nodes", "3", "--node", "2"},
       [](const SampleBbs& t) { chmod(t.path("PCB/MAIN/NODES.DAT").c_str(), 0); },
       {},
       Verdict::warns,
       "the door's user may not read",
       "",
       false,
       false,
       "Node status file unusable: C:\\PCB\\MAIN\\NODES.DAT"},
      {"node status file read-only",
       {"--nodes", "3", "--node", "2"},
       [](const SampleBbs& t) { chmod(t.path("PCB/MAIN/NODES.DAT").c_str(), 0444); },
       {},
       Verdict::runs,
       "node status file:",
       ""},
      {"CALLER_CHARSET unknown",
       {},
       nullptr,
       {{"CALLER_CHARSET", "latin1"}},
       Verdict::warns,
       "CALLER_CHARSET=latin1 is not a character set of the door",
       "CALLER_CHARSET=latin1 is not a character set of the door"},
      {"CALLER_CHARSET upper case with a blank",
       {},
       nullptr,
       {{"CALLER_CHARSET", "UTF8 "}},
       Verdict::runs,
       "CALLER_CHARSET: UTF8 : OK",
       ""},
      {"user file missing",
       {},
       [](const SampleBbs& t) { t.remove("PCB/MAIN/USERS"); },
       {},
       Verdict::stops,
       "user file: C:\\PCB\\MAIN\\USERS",
       "USERS"},
      {"user file read-only",
       {},
       [](const SampleBbs& t) { chmod(t.path("PCB/MAIN/USERS").c_str(), 0444); },
       {},
       Verdict::stops,
       "the door's user may not write it",
       "USERS is owned by nobody:nogroup (mode 0444), the door runs as nobody (group nogroup): "
       "chmod u+w "},
      {"drive not mapped",
       {},
       nullptr,
       {{"DOSDRIVE_C", ""}},
       Verdict::stops,
       "drive C: is not mapped",
       "set DOSDRIVE_C"},
      {"a drop-file board run as its maker prints it",
       {"--dropfile", "door32", "--comm", "1", "--handle", "3"},
       nullptr,
       {{"COMDEV", ""}},
       Verdict::runs,
       "A call would start.",
       "",
       false,
       true},
      {"caller list of 100 bytes",
       {},
       [](const SampleBbs& t) { t.write("DOOR/WALLNOTE.CLL", std::string(100, 'x')); },
       {},
       Verdict::stops,
       "holds 100 bytes, not the 1280 of a caller list",
       "holds 100 bytes, not the 1280 of a caller list"},
      {"configuration record of 1000 bytes",
       {},
       [](const SampleBbs& t) {
         t.write("DOOR/WALLNOTE.CNF", t.read("DOOR/WALLNOTE.CNF").substr(0, 1000));
       },
       {},
       Verdict::stops,
       "holds 1000 bytes, not the 1568 of a configuration record",
       "holds 1000 bytes, not the 1568 of a configuration record"},
      {"wall a directory",
       {},
       [](const SampleBbs& t) {
         t.remove("DOOR/WALLNOTE.DAT");
         fs::create_directory(t.path("DOOR/WALLNOTE.DAT"));
       },
       {},
       Verdict::stops,
       "is a directory, not a file",
       "is a directory, not a file"},
      {"wall a FIFO",
       {},
       [](const SampleBbs& t) {
         t.remove("DOOR/WALLNOTE.DAT");
         mkfifo(t.path("DOOR/WALLNOTE.DAT").c_str(), 0666);
       },
       {},
       Verdict::stops,
       "is a FIFO (named pipe), not a file",
       "is a FIFO (named pipe), not a file"},
      {"caller list a FIFO",
       {},
       [](const SampleBbs& t) {
         t.remove("DOOR/WALLNOTE.CLL");
         mkfifo(t.path("DOOR/WALLNOTE.CLL").c_str(), 0666);
       },
       {},
       Verdict::stops,
       "is a FIFO (named pipe), not a file",
       "is a FIFO (named pipe), not a file"},
      {"configuration a FIFO",
       {},
       [](const SampleBbs& t) {
         t.remove("DOOR/WALLNOTE.CNF");
         mkfifo(t.path("DOOR/WALLNOTE.CNF").c_str(), 0666);
       },
       {},
       Verdict::stops,
       "is a FIFO (named pipe), not a file",
       "is a FIFO (named pipe), not a file"},
      {"node status file a FIFO",
       {"--nodes", "3", "--node", "2"},
       [](const SampleBbs& t) {
         t.remove("PCB/MAIN/NODES.DAT");
         mkfifo(t.path("PCB/MAIN/NODES.DAT").c_str(), 0666);
       },
       {},
       Verdict::warns,
       "is a FIFO (named pipe), not a file",
       "",
       false,
       false,
       "Node status file unusable: C:\\PCB\\MAIN\\NODES.DAT"},
      // The door's own log is beside the configuration the host names, as
      // DOS reads the name: here in CNF\, whose log the door may not add to.
      {"a drop-file board, its configuration named with a backslash",
       {"--dropfile", "door32", "--comm", "1", "--handle", "3"},
       [](const SampleBbs& t) {
         fs::create_directory(t.path("DOOR/CNF"));
         fs::copy_file(t.path("DOOR/WALLNOTE.CNF"), t.path("DOOR/CNF/WALLNOTE.CNF"));
         t.write("DOOR/CNF/WALLNOTE.LOG", "");
         chmod(t.path("DOOR/CNF/WALLNOTE.LOG").c_str(), 0444);
       },
       {{"COMDEV", ""}},
       Verdict::warns,
       "door's log: CNF\\WALLNOTE.LOG (",
       "",
       false,
       true,
       "",
       false,
       "CNF\\WALLNOTE.CNF"},
      // The host's caller log in a directory that is not there: the call
      // goes on and logs nothing.
      {"caller log's directory missing",
       {},
       [](const SampleBbs& t) { t.set_config_line(30, t.path("PCB/GONE/CALLER")); },
       {},
       Verdict::warns,
       "the call's lines would not be logged",
       ""},
      {"a board owned by root",
       {},
       nullptr,
       {},
       Verdict::stops,
       "the door runs as nobody (group nogroup): chown nobody",
       "",
       true},
  };

  std::string table = "board | check | call | agree | stop (s, from the caller's last key)\n";
  for (const Board& b : boards) {
    SCOPED_TRACE(b.name);
    if (b.root_owned && geteuid() != 0) {
      table += std::string(b.name) + " | skipped: needs root to own the board\n";
      continue;
    }
    std::vector<std::string> opts = with_defaults({"--screens", "on"});
    opts.insert(opts.end(), b.tree.begin(), b.tree.end());
    SampleBbs tree(opts);
    if (!b.root_owned) give_away(tree);
    if (b.breaks) b.breaks(tree);

    const CheckRun c = check(tree, b);
    const CallRun r = call(tree, b);
    chmod(tree.door_dir().c_str(), 0755);

    const bool check_fails = c.code == 1;
    const bool check_warns = c.output.find(": warning: ") != std::string::npos;
    // A call that sent the caller nothing did not serve him, whatever its exit.
    const bool call_stops = r.code != 0 || r.sent.empty();
    const Verdict check_v = check_fails   ? Verdict::stops
                            : check_warns ? Verdict::warns
                                          : Verdict::runs;
    const bool agree = check_fails == call_stops;
    char line[512];
    std::snprintf(line, sizeof line, "%s | %d %s | %d%s | %s | %s\n", b.name, c.code,
                  name_of(check_v), r.code, r.sent.empty() ? " (nothing sent)" : "",
                  agree ? "yes" : "NO",
                  call_stops ? (std::to_string(r.stop_seconds).substr(0, 5) + " (start alone " +
                                std::to_string(r.start_seconds).substr(0, 5) + ")")
                                   .c_str()
                             : "-");
    table += line;
    if (std::getenv("WN_DOOR_UNDER_TEST")) continue;  // measured, not held

    EXPECT_TRUE(agree) << c.output << "\n--- call: exit " << r.code << "\n" << r.output;
    EXPECT_EQ(name_of(check_v), std::string(name_of(b.expect))) << c.output;
    EXPECT_NE(c.output.find(b.check_says), std::string::npos) << c.output;
    if (call_stops) {
      // Under a second of the door's own, beyond what starting any program
      // costs on this machine at this moment.
      EXPECT_LT(r.stop_seconds - r.start_seconds, 1.0) << r.output;
      if (b.stops_at_start) {
        EXPECT_LT(r.run_seconds - r.start_seconds, 1.0) << r.output;
      }
      EXPECT_EQ(r.code, 99) << r.output;
      EXPECT_EQ(r.sent.find("Carrier Lost"), std::string::npos);
    } else {
      EXPECT_EQ(r.code, 0) << r.output;
    }
    if (!b.logged.empty()) {
      const std::string log = tree.caller_log("PCB/MAIN/CALLER2");
      EXPECT_EQ(count_of(log, b.logged), 1u) << log;
    }
    if (!b.call_says.empty()) {
      EXPECT_NE(r.output.find(b.call_says), std::string::npos) << r.output;
    }
  }
  std::printf("%s", table.c_str());
}

}  // namespace
}  // namespace wn::test
