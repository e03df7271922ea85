// The whole door, run as a host runs it, beside a yardstick measured in the
// same run on the same machine; prints each figure as a ratio to its
// yardstick, with the machine's load:
//
//   list     the new-user list of 12 000 waiting users to a caller on a
//            socket pair, exec to the last byte, on the ring-buffer driver
//            (a configuration file on the command line) and on the polled
//            path (NONE), beside cat of the same bytes into the same kind of
//            socket pair: best of the rounds, as a multiple of cat's;
//   idle     the door waiting at a prompt for 10 s, on both paths, beside a
//            blocking read: processor time and wake-ups;
//   start    start to exit with every screen off and a caller connected, on
//            both paths, beside /bin/true: best of the rounds, as the time
//            over /bin/true's;
//   scan     the door run that scans a 40 MB user file (100 000 records)
//            for the new-user list, beside cat of the file to /dev/null
//            (warm cache), and the door's peak memory;
//   console  the new-user list again, with a sysop's terminal (a
//            pseudo-terminal that is the door's controlling terminal)
//            showing the local screen, beside the same list headless.
//
//   build-bench/bench/door_vs_yardsticks [--quick] [--build DIR] [--compare DIR]
//                                        [--only list|idle|start|scan|console]
//
// It runs wallnote and make-sample-bbs of the build directory above this
// program, or of DIR (to measure another build with the same harness).
// --compare DIR runs the list and the start of DIR's wallnote too, round by
// round beside this build's, so that two builds are measured in one run
// with the same yardsticks. --quick runs fewer rounds and idles for 2 s
// instead of 10.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/door_config.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string g_build;    // the build directory
std::string g_compare;  // another build's directory, or none
bool g_quick = false;
std::string g_only;                 // one figure by name, or all
std::vector<std::string> g_boards;  // removed at the end

double ms_since(Clock::time_point t0, Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t - t0).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The best of the rounds: a shared machine only ever adds time.
double best(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

std::string load_average() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

// A child process: argv, extra environment, directory, and what its
// descriptors 0, 1 and 3 are (-1: /dev/null for 0 and 1, nothing for 3).
struct Spawn {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::string cwd;
  int fd0 = -1, fd1 = -1, fd3 = -1;
};

pid_t spawn(const Spawn& s) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  int null = ::open("/dev/null", O_RDWR);
  dup2(s.fd0 >= 0 ? s.fd0 : null, 0);
  dup2(s.fd1 >= 0 ? s.fd1 : null, 1);
  dup2(null, 2);
  if (s.fd3 >= 0) {
    if (s.fd3 == 3) {
      fcntl(3, F_SETFD, 0);
    } else {
      dup2(s.fd3, 3);
    }
  }
  setsid();
  if (!s.cwd.empty() && chdir(s.cwd.c_str()) != 0) _exit(126);
  for (const auto& e : s.env) putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const auto& a : s.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

struct Exit {
  int status = -1;
  rusage ru{};
  double wall_ms = 0;
};

Exit wait_child(pid_t pid, Clock::time_point t0) {
  Exit e;
  while (wait4(pid, &e.status, 0, &e.ru) < 0 && errno == EINTR) {
  }
  e.wall_ms = ms_since(t0, Clock::now());
  return e;
}

double cpu_ms(const rusage& ru) {
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

// What a caller on the other end of a socket pair saw.
struct Received {
  std::string bytes;
  double first_ms = -1;  // from the start of the child
  double last_ms = -1;
};

// Reads until the door closes the line (or `limit_ms` passed).
Received read_to_end(int fd, Clock::time_point t0, int limit_ms = 30'000) {
  Received r;
  // Room for the whole list at once: a reader that stops to grow its
  // buffer would hold up the writer it measures.
  r.bytes.reserve(4 << 20);
  std::vector<char> buf(1 << 17);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int left = limit_ms - static_cast<int>(ms_since(t0, Clock::now()));
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    auto now = Clock::now();
    if (r.first_ms < 0) r.first_ms = ms_since(t0, now);
    r.last_ms = ms_since(t0, now);
    r.bytes.append(buf.data(), static_cast<size_t>(n));
  }
  return r;
}

// A sample board under a fresh directory; the settings make-sample-bbs
// printed (SYSTEM_DIR, DOOR_DIR).
struct Board {
  std::string dir, system_dir, door_dir;
};

Board make_board(const std::vector<std::string>& options) {
  Board b;
  b.dir = "/tmp/wnb-XXXXXX";  // short: the door keeps some host names in 31 characters
  if (!mkdtemp(b.dir.data())) std::abort();
  g_boards.push_back(b.dir);
  std::string cmd = g_build + "/make-sample-bbs " + b.dir;
  for (const auto& o : options) cmd += " " + o;
  FILE* p = popen(cmd.c_str(), "r");
  char line[1024];
  while (p && fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (s.starts_with("SYSTEM_DIR=")) b.system_dir = s.substr(11);
    if (s.starts_with("DOOR_DIR=")) b.door_dir = s.substr(9);
  }
  if (!p || pclose(p) != 0 || b.door_dir.empty()) {
    std::fprintf(stderr, "make-sample-bbs failed: %s\n", cmd.c_str());
    std::exit(1);
  }
  return b;
}

// Switches the new-user list on for every caller, listing `level`.
void list_new_users_for_all(const Board& b) {
  std::string path = b.door_dir + "/WALLNOTE.CNF";
  wn::DoorConfig c;
  {
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(c.bytes().data()), wn::DoorConfig::kSize);
  }
  c.set_show_new_users(true);
  c.set_new_user_list_security(0);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(c.bytes().data()), wn::DoorConfig::kSize);
}

// One run of the door with a caller on a socket pair who reads everything.
struct CallRun {
  Received rx;
  Exit exit;
};

CallRun call(const Board& b, bool polled, const std::vector<std::string>& prefix = {},
             const std::string& build = g_build) {
  int sv[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
  Spawn s;
  s.argv = prefix;
  s.argv.push_back(build + "/wallnote");
  s.argv.push_back(polled ? "NONE" : "WALLNOTE.CNF");
  s.argv.push_back(b.system_dir);
  s.env = {"COMDEV=fd:3"};
  s.cwd = b.door_dir;
  s.fd3 = sv[1];
  auto t0 = Clock::now();
  pid_t pid = spawn(s);
  ::close(sv[1]);
  CallRun r;
  r.rx = read_to_end(sv[0], t0);
  r.exit = wait_child(pid, t0);
  ::close(sv[0]);
  return r;
}

// cat of a file into a socket pair, read as the caller reads the door.
Received cat_into_socket(const std::string& file, Exit& e) {
  int sv[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
  Spawn s;
  s.argv = {"cat", file};
  s.fd1 = sv[1];
  auto t0 = Clock::now();
  pid_t pid = spawn(s);
  ::close(sv[1]);
  Received r = read_to_end(sv[0], t0);
  e = wait_child(pid, t0);
  ::close(sv[0]);
  return r;
}

// System calls of one run by name, from strace -c (empty without strace).
std::vector<std::pair<std::string, long>> syscall_counts(const Board& b, bool polled) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) return {};
  std::string out = b.dir + "/strace.txt";
  call(b, polled, {"strace", "-f", "-c", "-o", out});
  std::vector<std::pair<std::string, long>> counts;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // % time, seconds, usecs/call, calls, [errors,] syscall
    if (w.size() < 5 || w.back() == "total" || !std::isdigit(static_cast<unsigned char>(w[0][0])))
      continue;
    counts.emplace_back(w.back(), std::atol(w[3].c_str()));
  }
  return counts;
}

long count_of(const std::vector<std::pair<std::string, long>>& c,
              std::initializer_list<const char*> names) {
  long n = 0;
  for (const auto& [name, calls] : c)
    for (const char* want : names)
      if (name == want) n += calls;
  return n;
}

void verdict(bool met) { std::printf("   goal %s\n", met ? "met" : "MISSED"); }

// --- the figures -------------------------------------------------------

// The builds measured: this one, and the one to compare with.
std::vector<std::pair<std::string, std::string>> builds() {
  std::vector<std::pair<std::string, std::string>> v = {{"door", g_build}};
  if (!g_compare.empty()) v.emplace_back("compared", g_compare);
  return v;
}

void list_figures() {
  std::printf(
      "\n== new-user list of 12 000 waiting users to a caller on a socket pair, exec to the last "
      "byte\n");
  Board b = make_board({"--users", "12001", "--unvalidated", "12000", "--screens", "off"});
  list_new_users_for_all(b);
  const int rounds = g_quick ? 3 : 9;
  const auto measured = builds();
  for (bool polled : {false, true}) {
    std::vector<std::vector<double>> door_ms(measured.size()), door_cpu(measured.size());
    std::vector<double> cat_ms;
    std::vector<std::string> received(measured.size());
    std::string transcript = b.dir + "/transcript";
    for (int i = 0; i < rounds; ++i) {
      for (size_t k = 0; k < measured.size(); ++k) {
        CallRun r = call(b, polled, {}, measured[k].second);
        if (i == 0) received[k] = r.rx.bytes;
        door_ms[k].push_back(r.rx.last_ms);
        door_cpu[k].push_back(cpu_ms(r.exit.ru));
      }
      if (i == 0) std::ofstream(transcript, std::ios::binary) << received[0];
      Exit ce;
      cat_ms.push_back(cat_into_socket(transcript, ce).last_ms);
    }
    const double c = best(cat_ms);
    std::printf("%s: %zu bytes, cat %.2f ms\n", polled ? "polled path (NONE)" : "own driver",
                received[0].size(), c);
    for (size_t k = 0; k < measured.size(); ++k) {
      const double d = best(door_ms[k]);
      std::printf("   %-9s %6.2f ms = %5.2f x cat (goal <= 4), %.1f ms processor time%s\n",
                  measured[k].first.c_str(), d, d / c, best(door_cpu[k]),
                  k > 0 && received[k] != received[0] ? ", OTHER BYTES" : "");
    }
    auto counts = syscall_counts(b, polled);
    if (!counts.empty())
      std::printf("   system calls: %ld sends, %ld reads, %ld polls\n",
                  count_of(counts, {"sendto", "write", "sendmsg"}),
                  count_of(counts, {"read", "recvfrom"}), count_of(counts, {"poll", "ppoll"}));
    verdict(best(door_ms[0]) / c <= 4);
  }
}

struct ProcStat {
  double run_ms = 0;  // processor time, from the scheduler's account
  long wakeups = 0;   // context switches
};

ProcStat proc_stat(pid_t pid) {
  ProcStat s;
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  if (sched >> ns) s.run_ms = ns / 1e6;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("voluntary_ctxt_switches:") ||
        line.starts_with("nonvoluntary_ctxt_switches:"))
      s.wakeups += std::atol(line.substr(line.find(':') + 1).c_str());
  }
  return s;
}

void idle_figures() {
  const int seconds = g_quick ? 2 : 10;
  std::printf("\n== idle at a prompt for %d s (processor time, wake-ups a second)\n", seconds);
  Board b = make_board({});
  struct Idler {
    std::string name;
    pid_t pid;
    int caller;
    ProcStat before;
  };
  std::vector<Idler> idlers;
  for (bool polled : {false, true}) {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    Spawn s;
    s.argv = {g_build + "/wallnote", polled ? "NONE" : "WALLNOTE.CNF", b.system_dir};
    s.env = {"COMDEV=fd:3"};
    s.cwd = b.door_dir;
    s.fd3 = sv[1];
    pid_t pid = spawn(s);
    ::close(sv[1]);
    idlers.push_back({polled ? "door, polled" : "door, driver", pid, sv[0], {}});
  }
  {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    Spawn s;
    s.argv = {"cat"};
    s.fd0 = sv[1];
    pid_t pid = spawn(s);
    ::close(sv[1]);
    idlers.push_back({"blocking read", pid, sv[0], {}});
  }
  // The door has reached its prompt when it has said nothing for a while.
  for (auto& i : idlers) {
    auto t0 = Clock::now();
    char buf[4096];
    while (ms_since(t0, Clock::now()) < 10'000) {
      pollfd p{i.caller, POLLIN, 0};
      if (poll(&p, 1, 500) <= 0) break;
      if (::read(i.caller, buf, sizeof buf) <= 0) break;
    }
  }
  for (auto& i : idlers) i.before = proc_stat(i.pid);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  for (auto& i : idlers) {
    ProcStat after = proc_stat(i.pid);
    double cpu = after.run_ms - i.before.run_ms;
    double wakes = static_cast<double>(after.wakeups - i.before.wakeups) / seconds;
    std::printf("%-14s %6.2f ms processor time in %d s, %6.1f wake-ups a second", i.name.c_str(),
                cpu, seconds, wakes);
    if (i.name.starts_with("door")) {
      std::printf("  (goal <= %.0f ms, <= 5 a second)\n", 5.0 * seconds / 10);
      verdict(cpu <= 5.0 * seconds / 10 && wakes <= 5);
    } else {
      std::printf("\n");
    }
  }
  for (auto& i : idlers) {
    ::close(i.caller);  // the caller hangs up
    kill(i.pid, SIGTERM);
    kill(i.pid, SIGCONT);
  }
  for (auto& i : idlers) {
    int status;
    // The door notices the lost carrier by itself; cat ends at end of file.
    auto t0 = Clock::now();
    while (waitpid(i.pid, &status, WNOHANG) == 0) {
      if (ms_since(t0, Clock::now()) > 5000) {
        kill(i.pid, SIGKILL);
        waitpid(i.pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

void start_figures() {
  std::printf("\n== start to exit, every screen off, caller connected\n");
  Board b = make_board({"--screens", "off"});
  const int rounds = g_quick ? 20 : 100;
  const auto measured = builds();
  for (bool polled : {false, true}) {
    std::vector<std::vector<double>> door_ms(measured.size()), door_cpu(measured.size());
    std::vector<double> true_ms;
    size_t bytes = 0;
    for (int i = 0; i < rounds; ++i) {
      for (size_t k = 0; k < measured.size(); ++k) {
        CallRun r = call(b, polled, {}, measured[k].second);
        if (r.exit.status != 0) {
          std::printf("door run failed (status %d)\n", r.exit.status);
          return;
        }
        bytes = r.rx.bytes.size();
        door_ms[k].push_back(r.exit.wall_ms);
        door_cpu[k].push_back(cpu_ms(r.exit.ru));
      }
      Spawn t;
      t.argv = {"/bin/true"};
      auto t0 = Clock::now();
      Exit e = wait_child(spawn(t), t0);
      true_ms.push_back(e.wall_ms);
    }
    const double t = best(true_ms);
    std::printf("%s: %zu bytes to the caller, /bin/true %.2f ms\n",
                polled ? "polled path (NONE)" : "own driver", bytes, t);
    for (size_t k = 0; k < measured.size(); ++k) {
      const double d = best(door_ms[k]);
      std::printf(
          "   %-9s %5.2f ms = /bin/true + %.2f ms (goal <= + 0.5 ms), %.2f ms processor time\n",
          measured[k].first.c_str(), d, d - t, best(door_cpu[k]));
    }
    auto counts = syscall_counts(b, polled);
    if (!counts.empty())
      std::printf("   system calls: %ld sends\n", count_of(counts, {"sendto", "write", "sendmsg"}));
    verdict(best(door_ms[0]) - t <= 0.5);
  }
}

void scan_figures() {
  std::printf("\n== the door run that scans a 40 MB user file (100 000 records)\n");
  Board b = make_board({"--users", "40", "--unvalidated", "20", "--screens", "off"});
  list_new_users_for_all(b);
  const std::string users = b.dir + "/PCB/MAIN/USERS";
  {
    // Then copies of the sysop's record (never listed) up to 100 000.
    std::string first(400, '\0');
    std::ifstream(users, std::ios::binary).read(first.data(), 400);
    std::string block;
    for (int i = 0; i < 1000; ++i) block += first;
    std::ofstream out(users, std::ios::binary | std::ios::app);
    for (int i = 0; i < 99; ++i) out << block;
    out << block.substr(0, 960 * 400);
  }
  const int rounds = g_quick ? 5 : 15;
  std::vector<double> door_ms, cat_ms;
  long peak_kb = 0;
  // Warm the cache first.
  Exit e;
  cat_into_socket(users, e);
  for (int i = 0; i < rounds; ++i) {
    CallRun r = call(b, false);
    door_ms.push_back(r.exit.wall_ms);
    peak_kb = std::max(peak_kb, r.exit.ru.ru_maxrss);
    Spawn c;
    c.argv = {"cat", users};
    auto t0 = Clock::now();
    cat_ms.push_back(wait_child(spawn(c), t0).wall_ms);
  }
  // The peak as /usr/bin/time sees it: a child forked from this program
  // would start out with this program's pages counted.
  if (std::system("test -x /usr/bin/time") == 0) {
    std::string out = b.dir + "/peak";
    call(b, false, {"/usr/bin/time", "-f", "%M", "-o", out});
    std::ifstream(out) >> peak_kb;
  } else {
    std::printf("(no /usr/bin/time: peak memory counts this program's pages too)\n");
  }
  const double d = median(door_ms), c = median(cat_ms);
  std::printf(
      "%zu bytes  door %.2f ms  cat to /dev/null %.2f ms  ratio %.2f x cat (goal <= 2)  "
      "peak memory %.2f MB (goal <= 4)\n",
      static_cast<size_t>(fs::file_size(users)), d, c, d / c,
      static_cast<double>(peak_kb) / 1024.0);
  verdict(d / c <= 2 && peak_kb <= 4096);
}

// The list with the door's controlling terminal a pseudo-terminal whose
// other end this program reads, as the sysop's terminal would be.
struct ConsoleRun {
  CallRun call;
  size_t terminal_bytes = 0;
};

ConsoleRun call_with_console(const Board& b) {
  int sv[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  auto t0 = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    dup2(sv[1], 3);
    if (chdir(b.door_dir.c_str()) != 0) _exit(126);
    setenv("COMDEV", "fd:3", 1);
    setenv("TERM", "xterm", 1);
    const std::string door = g_build + "/wallnote";
    execl(door.c_str(), door.c_str(), "WALLNOTE.CNF", b.system_dir.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(sv[1]);
  ConsoleRun r;
  std::vector<char> buf(1 << 17);
  bool line_open = true, terminal_open = master >= 0;
  while (line_open || terminal_open) {
    pollfd p[2] = {{line_open ? sv[0] : -1, POLLIN, 0}, {terminal_open ? master : -1, POLLIN, 0}};
    if (poll(p, 2, 30'000) <= 0) break;
    if (p[0].revents) {
      ssize_t n = ::read(sv[0], buf.data(), buf.size());
      if (n <= 0) {
        line_open = false;
      } else {
        r.call.rx.last_ms = ms_since(t0, Clock::now());
        r.call.rx.bytes.append(buf.data(), static_cast<size_t>(n));
      }
    }
    if (p[1].revents) {
      ssize_t n = ::read(master, buf.data(), buf.size());
      if (n <= 0)
        terminal_open = false;  // EIO once the door has gone
      else
        r.terminal_bytes += static_cast<size_t>(n);
    }
  }
  r.call.exit = wait_child(pid, t0);
  ::close(sv[0]);
  if (master >= 0) ::close(master);
  return r;
}

void console_figures() {
  std::printf("\n== new-user list of 12 000 waiting users with the sysop's terminal showing it\n");
  Board b = make_board({"--users", "12001", "--unvalidated", "12000", "--screens", "off"});
  list_new_users_for_all(b);
  const int rounds = g_quick ? 3 : 9;
  std::vector<double> shown_ms, headless_ms, shown_cpu;
  size_t terminal_bytes = 0, bytes = 0;
  for (int i = 0; i < rounds; ++i) {
    ConsoleRun r = call_with_console(b);
    bytes = r.call.rx.bytes.size();
    terminal_bytes = r.terminal_bytes;
    shown_ms.push_back(r.call.rx.last_ms);
    shown_cpu.push_back(cpu_ms(r.call.exit.ru));
    headless_ms.push_back(call(b, false).rx.last_ms);
  }
  const double s = median(shown_ms), h = median(headless_ms);
  std::printf(
      "%zu bytes to the caller  with the terminal %.1f ms (%.1f ms processor time, %zu bytes to "
      "the terminal)  headless %.1f ms  ratio %.2f x headless\n",
      bytes, s, median(shown_cpu), terminal_bytes, h, s / h);
}

}  // namespace

int main(int argc, char** argv) {
  g_build = fs::canonical(fs::path(argv[0])).parent_path().parent_path().string();
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--quick") g_quick = true;
    if (a == "--build" && i + 1 < argc) g_build = fs::canonical(argv[++i]).string();
    if (a == "--compare" && i + 1 < argc) g_compare = fs::canonical(argv[++i]).string();
    if (a == "--only" && i + 1 < argc) g_only = argv[++i];
  }
  if (!g_compare.empty() && access((g_compare + "/wallnote").c_str(), X_OK) != 0) {
    std::fprintf(stderr, "missing %s/wallnote\n", g_compare.c_str());
    return 1;
  }
  for (const char* f : {"/wallnote", "/make-sample-bbs"}) {
    if (access((g_build + f).c_str(), X_OK) != 0) {
      std::fprintf(stderr, "missing %s%s: run 'make bench' first\n", g_build.c_str(), f);
      return 1;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it is measured
  std::printf("load average before: %s (%u processors)\n", load_average().c_str(),
              std::thread::hardware_concurrency());
  auto run = [](const char* name, void (*figure)()) {
    if (g_only.empty() || g_only == name) figure();
  };
  run("list", list_figures);
  run("idle", idle_figures);
  run("start", start_figures);
  run("scan", scan_figures);
  run("console", console_figures);
  std::printf("\nload average after: %s\n", load_average().c_str());
  for (const auto& dir : g_boards) fs::remove_all(dir);
  return 0;
}
