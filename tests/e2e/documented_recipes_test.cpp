// The recipes of README.md and the EXAMPLES of the manual pages, run as
// written: each is taken from its document (so a changed document is what
// is tested) and typed into a shell in the directory it says, on a scene
// laid out as it assumes (a board under /srv/bbs, the sample board of make
// demo, a drop-file host under /bbs), all inside a scratch directory: its
// paths and ports are the only words changed. What the recipe leaves to
// someone else (the caller, the host that listens) the test plays. A
// recipe of a new host style is one row of the table below (what the door
// sends a caller is coloured within words: a row expects a plain run).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tmux_pane.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// How the rest of the scene is played.
enum class Play {
  shell,         // typed into a shell; its output holds `expect`
  terminal,      // typed at a terminal (tmux) where the sysop presses Enter
  listener,      // it listens on its port: a caller connects and presses Enter
  connect_back,  // the door connects to the test, listening as the host does
  descriptor3,   // the door's descriptor 3 is the caller's socket, as a host hands it
  not_here,      // needs what a test machine has not; the reason is `expect`
};

// The boards the scene holds before the recipe runs.
enum Boards { kNone = 0, kSrvBbs = 1, kDemo = 2, kDropHost = 4, kSrvBbsNode2 = 8 };

struct Recipe {
  const char* document;  // in the source tree
  const char* after;     // a line of the document before the recipe
  const char* first;     // how the recipe's first line begins
  int lines;             // its lines (one ending in a backslash goes on)
  Play play;
  const char* cwd;  // where it is typed, under the scene ("" its top)
  int boards;
  const char* expect;  // what the sysop or the caller sees
};

const Recipe kRecipes[] = {
    // README.md
    {"README.md", "## Setting up the door: `wallset`", "printf '%s\\n' n WALLNOTE.CNF", 1,
     Play::shell, "", kNone, " End of Line."},
    {"README.md", "### Checking a setup", "cd /srv/bbs/DOOR && DOSDRIVE_C", 1, Play::descriptor3,
     "", kSrvBbs, "A call would start."},
    {"README.md", "# stdio on a pty", "DOSDRIVE_C=$PWD/.. COMDEV=stdio", 1, Play::terminal,
     "demo/DOOR", kDemo, "Waiting for Caller"},
    {"README.md", "# a handed-over telnet socket", "DOSDRIVE_C=$PWD/.. COMDEV=telnet:0", 1,
     Play::listener, "demo/DOOR", kDemo, "Waiting for Caller"},
    {"README.md", "# connect-back", "DOSDRIVE_C=$PWD/.. COMDEV=tcp:", 1, Play::connect_back,
     "demo/DOOR", kDemo, "Waiting for Caller"},
    {"README.md", "# a serial line", "DOSDRIVE_C=$PWD/.. COMDEV=/dev/ttyUSB0", 1, Play::not_here,
     "demo/DOOR", kNone, "a serial line with a modem"},
    {"README.md", "## A board with several nodes", "wallnote-sample-board /srv/bbs", 4, Play::shell,
     "", kNone, " End of Line."},
    {"README.md", "from a systemd socket unit", "cp /usr/share/doc/wallnote/examples", 2,
     Play::not_here, "", kNone,
     "systemd, which a test machine does not run; the script it "
     "starts is TelnetService's"},
    {"README.md", "or from inetd", "2323 stream tcp nowait", 1, Play::not_here, "", kNone,
     "an inetd; the script it starts is TelnetService's"},
    {"README.md", "A GlusterFS recipe", "gluster volume create", 4, Play::not_here, "", kNone,
     "GlusterFS: make test-cluster runs it"},
    {"README.md", "to try it from the build", "build/make-sample-bbs /tmp/board", 2, Play::listener,
     "", kNone, "SysOp"},
    // wallnote(1)
    {"doc/wallnote.1", "The door on the caller's pseudo-terminal", "cd /srv/bbs/DOOR", 2,
     Play::terminal, "", kSrvBbs, "Waiting for Caller"},
    {"doc/wallnote.1", "A handed-over telnet socket", "cd /srv/bbs/DOOR", 2, Play::listener, "",
     kSrvBbs, "Waiting for Caller"},
    {"doc/wallnote.1", "A descriptor with the host's telnet", "cd /srv/bbs/DOOR", 2,
     Play::descriptor3, "", kSrvBbs, "Waiting for Caller"},
    {"doc/wallnote.1", "The door connects back", "cd /srv/bbs/DOOR", 2, Play::connect_back, "",
     kSrvBbs, "Waiting for Caller"},
    {"doc/wallnote.1", "A serial line with a modem", "cd /srv/bbs/DOOR", 2, Play::not_here, "",
     kNone, "a serial line with a modem"},
    {"doc/wallnote.1", "with the caller's socket in it", "cd /bbs/doors/wallnote", 1,
     Play::descriptor3, "", kDropHost, "SysOp"},
    {"doc/wallnote.1", "The sysop at the console", "cd /srv/bbs/DOOR", 3, Play::terminal, "",
     kSrvBbs, "Waiting for Caller"},
    {"doc/wallnote.1", "A board of three nodes", "mkdir -p /srv/bbs/NODE1", 2, Play::descriptor3,
     "", kSrvBbsNode2, "SysOp"},
    {"doc/wallnote.1", "A board of three nodes", "BBS_DIR=/srv/bbs NODES=3 socat", 1,
     Play::listener, "", kSrvBbsNode2, "SysOp"},
    // wallset(1)
    {"doc/wallset.1", "The answers from a script", "printf", 1, Play::shell, "srv/bbs/DOOR",
     kSrvBbs, " End of Line."},
    {"doc/wallset.1", "The record shown", "wallset --show", 1, Play::shell, "srv/bbs/DOOR", kSrvBbs,
     "Enter your BBS name. "},
    // wallnote-sample-board(1)
    {"doc/wallnote-sample-board.1", "A board on drive C:", "wallnote-sample-board /tmp/board", 4,
     Play::terminal, "", kNone, "SysOp"},
};

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void replace_all(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
}

// The recipe's lines as the document has them: a README code block is
// indented by four blanks; a manual page's is between .Bd -literal and
// .Ed, with \e for a backslash.
std::string recipe_text(const Recipe& r) {
  const std::string doc = read_file(std::string(WN_SOURCE_DIR) + "/" + r.document);
  const bool man = std::string(r.document).ends_with(".1");
  std::istringstream in(doc);
  std::vector<std::string> block;
  bool after = false, inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!after) {
      after = line.find(r.after) != std::string::npos;
      if (!after) continue;
    }
    if (man) {
      if (line.starts_with(".Bd -literal")) {
        inside = true;
        continue;
      }
      if (line == ".Ed") inside = false;
      if (!inside) continue;
      replace_all(line, "\\e", "\\");
    } else {
      if (!line.starts_with("    ")) {
        inside = false;
        continue;
      }
      line = line.substr(4);
    }
    if (block.empty() && !line.starts_with(r.first)) continue;
    block.push_back(line);
    int logical = 0;
    for (const auto& l : block)
      if (!l.ends_with("\\")) ++logical;
    if (logical == r.lines) break;
  }
  std::string text;
  for (const auto& l : block) text += l + "\n";
  return text;
}

int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), len);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

int connect_to(int port) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    close(fd);
    std::this_thread::sleep_for(50ms);
  }
  return -1;
}

class Scene {
 public:
  explicit Scene(int boards) {
    std::string templ = (fs::temp_directory_path() / "recipes-XXXXXX").string();
    top_ = mkdtemp(templ.data());
    fs::create_directories(top_ + "/bin");
    fs::create_directories(top_ + "/tmp");
    fs::create_symlink(maker(), top_ + "/bin/wallnote-sample-board");
    fs::create_symlink(WN_BUILD_DIR, top_ + "/build");
    fs::create_symlink(std::string(WN_SOURCE_DIR) + "/examples", top_ + "/examples");
    if (boards & kSrvBbs) board("srv/bbs", "--drive C --nodes 3 --node 2");
    if (boards & kSrvBbsNode2) board("srv/bbs", "--dropfile door32 --nodes 3 --node 2");
    if (boards & kDemo) board("demo", "--drive C --nodes 3 --users 12 --unvalidated 3");
    if (boards & kDropHost) {
      board("bbs", "--dropfile door32");
      fs::create_directories(top_ + "/bbs/doors");
      fs::create_symlink(top_ + "/bbs/DOOR", top_ + "/bbs/doors/wallnote");
      fs::create_symlink(top_ + "/bbs/NODE1", top_ + "/bbs/node1");
    }
  }
  ~Scene() {
    std::error_code ec;
    fs::remove_all(top_, ec);
  }
  const std::string& top() const { return top_; }

  // The recipe as this scene has it, in a script file.
  std::string script(const Recipe& r, int port) const {
    std::string text = recipe_text(r);
    replace_all(text, "/srv/bbs", "\x01");
    replace_all(text, "/bbs/", top_ + "/bbs/");
    replace_all(text, "\x01", top_ + "/srv/bbs");
    replace_all(text, "/tmp/board", top_ + "/tmp/board");
    replace_all(text, "/usr/share/doc/wallnote/examples", std::string(WN_SOURCE_DIR) + "/examples");
    replace_all(text, "2323", std::to_string(port));
    replace_all(text, "6000", std::to_string(port));
    const std::string file = top_ + "/recipe.sh";
    std::ofstream(file) << text;
    return file;
  }
  std::string env() const {
    return "PATH='" + top_ + "/bin:" + WN_BUILD_DIR + ":" + std::getenv("PATH") + "'";
  }

 private:
  static std::string maker() { return std::string(WN_BUILD_DIR) + "/make-sample-bbs"; }
  void board(const std::string& dir, const std::string& options) const {
    const std::string c =
        "'" + maker() + "' '" + top_ + "/" + dir + "' " + options + " --screens on > /dev/null";
    EXPECT_EQ(std::system(c.c_str()), 0) << c;
  }
  std::string top_;
};

// A shell that runs the script in its own process group, standard input
// `input` (-1: /dev/null), descriptor 3 `fd3` when given.
pid_t start(const Scene& scene, const std::string& cwd, const std::string& script, int input,
            int fd3) {
  const std::string out = scene.top() + "/recipe.out";
  const std::string path = scene.env().substr(6, scene.env().size() - 7);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (fd3 >= 0) dup2(fd3, 3);
    const int in = input >= 0 ? input : ::open("/dev/null", O_RDONLY);
    dup2(in, 0);
    FILE* o = std::fopen(out.c_str(), "w");
    if (o) dup2(fileno(o), 1), dup2(fileno(o), 2);
    setenv("PATH", path.c_str(), 1);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execl("/bin/sh", "sh", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

std::optional<int> wait_for(pid_t pid, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

// The recipe's own process group, which this test started, ended.
void end_group(pid_t pid) {
  kill(-pid, SIGTERM);
  if (!wait_for(pid, 10s)) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// The caller presses Enter at every prompt until `expect` has come and the
// door has hung up, or the recipe's shell `pid` has ended (its exit code
// then in `exit`).
std::string call(VirtualCaller& caller, const std::string& expect, pid_t pid,
                 std::optional<int>& exit) {
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    seen += caller.read_until(expect, 300ms);
    if (seen.find(expect) != std::string::npos) break;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return seen;
    }
    caller.send("\r", 1s);
  }
  caller.wait_for_hang_up(30s);
  return seen;
}

// At a terminal the sysop presses Enter at every prompt until the recipe
// has ended.
std::string run_at_terminal(const Scene& scene, const std::string& cwd, const std::string& script) {
  const std::string typed = scene.top() + "/typed.sh";
  std::ofstream(typed) << "cd '" << cwd << "' && " << scene.env() << " sh '" << script
                       << "'; echo RECIPE-END $?; sleep 600\n";
  Pane pane(scene.top());
  EXPECT_TRUE(pane.start(typed));
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (seen.find("RECIPE-END") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pane.keys("Enter");
    std::this_thread::sleep_for(300ms);
    seen = pane.screen(200);
  }
  EXPECT_NE(seen.find("RECIPE-END 0"), std::string::npos) << seen;
  return seen;
}

TEST(DocumentedRecipes, EachRunsAsWritten) {
  const bool have_tmux = std::system("command -v tmux > /dev/null") == 0;
  const bool have_socat = std::system("command -v socat > /dev/null") == 0;
  for (const Recipe& r : kRecipes) {
    SCOPED_TRACE(std::string(r.document) + ": " + r.after);
    const std::string text = recipe_text(r);
    ASSERT_FALSE(text.empty()) << "the recipe is not in the document";
    if (r.play == Play::not_here) {
      std::printf("not run here (%s): %s", r.expect, text.c_str());
      continue;
    }
    if ((r.play == Play::terminal && !have_tmux) ||
        (text.find("socat") != std::string::npos && !have_socat)) {
      std::printf("skipped (tmux or socat not installed): %s", text.c_str());
      continue;
    }
    Scene scene(r.boards);
    const int port = free_port();
    const std::string script = scene.script(r, port);
    const std::string cwd = scene.top() + "/" + r.cwd;
    std::string seen;
    switch (r.play) {
      case Play::shell: {
        const pid_t pid = start(scene, cwd, script, -1, -1);
        EXPECT_EQ(wait_for(pid, 60s), std::optional<int>(0));
        seen = read_file(scene.top() + "/recipe.out");
        break;
      }
      case Play::terminal: seen = run_at_terminal(scene, cwd, script); break;
      case Play::listener: {
        const pid_t pid = start(scene, cwd, script, -1, -1);
        const int fd = connect_to(port);
        EXPECT_GE(fd, 0) << read_file(scene.top() + "/recipe.out");
        std::optional<int> exit;
        if (fd >= 0) {
          VirtualCaller caller(fd, VirtualCaller::Kind::socket);
          seen = call(caller, r.expect, pid, exit);
        }
        if (!exit) end_group(pid);
        break;
      }
      case Play::connect_back: {
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        listen(listener, 1);
        const pid_t pid = start(scene, cwd, script, -1, -1);
        pollfd p{listener, POLLIN, 0};
        const int fd =
            poll(&p, 1, 20'000) == 1 ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
        close(listener);
        EXPECT_GE(fd, 0) << read_file(scene.top() + "/recipe.out");
        std::optional<int> exit;
        if (fd >= 0) {
          VirtualCaller caller(fd, VirtualCaller::Kind::socket);
          seen = call(caller, r.expect, pid, exit);
        }
        if (!exit) exit = wait_for(pid, 30s);
        EXPECT_EQ(exit, std::optional<int>(0));
        if (!exit) end_group(pid);
        break;
      }
      case Play::descriptor3: {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        const pid_t pid = start(scene, cwd, script, pair[1], pair[1]);
        close(pair[1]);
        std::optional<int> exit;
        {
          VirtualCaller caller(pair[0], VirtualCaller::Kind::socket);
          seen = call(caller, r.expect, pid, exit);
        }
        if (!exit) exit = wait_for(pid, 30s);
        EXPECT_EQ(exit, std::optional<int>(0));
        if (!exit) end_group(pid);
        seen += read_file(scene.top() + "/recipe.out");
        break;
      }
      case Play::not_here: break;
    }
    EXPECT_NE(seen.find(r.expect), std::string::npos) << text << "---\n"
                                                      << seen << "---\n"
                                                      << read_file(scene.top() + "/recipe.out");
  }
}

// wallnote --help lists every setting the manual's ENVIRONMENT describes.
TEST(DocumentedRecipes, HelpNamesEverySettingOfTheManual) {
  const std::string help = command_output("'" + std::string(WN_BUILD_DIR) + "/wallnote' --help");
  ASSERT_NE(help.find("Usage: wallnote"), std::string::npos) << help;
  std::istringstream man(read_file(std::string(WN_SOURCE_DIR) + "/doc/wallnote.1"));
  int settings = 0;
  for (std::string line; std::getline(man, line);) {
    if (!line.starts_with(".It Ev ")) continue;
    std::istringstream words(line.substr(7));
    for (std::string word; words >> word;) {
      if (word == ",") continue;
      ++settings;
      EXPECT_NE(help.find(word), std::string::npos) << word << " is not in --help:\n" << help;
    }
  }
  EXPECT_GT(settings, 0);
}

}  // namespace
}  // namespace wn::test
