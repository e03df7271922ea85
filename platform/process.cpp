/*
 * Runs a program in the foreground and turns the way it ended into one number. run_program
 * prepares the arguments, writes the greeting and ignores the keyboard signals, then forks; the
 * child passes into exec_child, which rewires its descriptors and signals and never returns, while
 * the parent waits. The other two functions pick a shell and quote a word for it.
 */
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wn::platform {
namespace {

bool is_executable_file(const std::string& path) {
  // A directory can pass the X_OK check too, so the regular-file test is what rules it out.
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// Ignores a signal for the life of the object, then puts the old action back.
class SignalIgnored {
 public:
  explicit SignalIgnored(int sig) : sig_(sig) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ok_ = sigaction(sig, &ignore, &old_) == 0;
  }
  ~SignalIgnored() {
    if (ok_) sigaction(sig_, &old_, nullptr);
  }
  SignalIgnored(const SignalIgnored&) = delete;
  SignalIgnored& operator=(const SignalIgnored&) = delete;

 private:
  int sig_;
  bool ok_ = false;
  struct sigaction old_ {};
};

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(char* const* argv, int in_out, int null_fd, const int* keep,
                             size_t keep_count) {
  // An ignored signal stays ignored across exec, so without this the child would inherit the
  // SIGINT and SIGQUIT that run_program ignores; the blocked mask reset below is inherited the
  // same way.
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGHUP, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU,
                  SIGALRM, SIGXFSZ}) {
    signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  auto kept = [&](int fd) {
    for (size_t i = 0; i < keep_count; ++i)
      if (keep[i] == fd) return true;
    return false;
  };
  const int source = in_out >= 0 ? in_out : null_fd;
  for (int fd = 0; fd <= 2; ++fd) {
    if (kept(fd)) continue;
    if (source >= 0)
      dup2(source, fd);
    else
      close(fd);
  }
  // Everything else the door holds open goes, but what it was told to keep
  // (keep is sorted).
  unsigned first = 3;
  // With keep holding 5 and 9 this closes 3 to 4, then 6 to 8, and the call after the loop closes
  // 10 and up.
  for (size_t i = 0; i < keep_count; ++i) {
    if (keep[i] < 3) continue;
    const auto k = static_cast<unsigned>(keep[i]);
    if (k > first) close_range(first, k - 1, 0);
    int flags = fcntl(keep[i], F_GETFD);
    if (flags >= 0) fcntl(keep[i], F_SETFD, flags & ~FD_CLOEXEC);
    first = k + 1;
  }
  close_range(first, ~0U, 0);
  execv(argv[0], argv);
  // _exit skips the exit handlers and buffered output copied from the parent, which sees a failed
  // exec as status 127.
  _exit(127);
}

}  // namespace

int run_program(const ChildProgram& program) {
  if (program.argv.empty()) return -1;
  std::vector<std::string> args = program.argv;
  std::vector<char*> argv;
  // The pointers lead into args, which must not change before the fork; the list is built here
  // because the child may not allocate.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<int> keep = program.keep_fds;
  std::sort(keep.begin(), keep.end());

  if (program.terminal_fd >= 0 && !program.greeting.empty()) {
    std::string_view left = program.greeting;
    while (!left.empty()) {
      ssize_t n = ::write(program.terminal_fd, left.data(), left.size());
      if (n < 0 && errno == EINTR) continue;
      // A failed write costs the rest of the greeting, not the run.
      if (n <= 0) break;
      left.remove_prefix(static_cast<size_t>(n));
    }
  }
  int null_fd = -1;
  if (program.terminal_fd < 0) null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);

  // Ignored before the fork, so a Ctrl-C typed while the child starts
  // cannot end the door; the child sets its own back to the defaults.
  SignalIgnored no_interrupt(SIGINT);
  SignalIgnored no_quit(SIGQUIT);

  pid_t pid = fork();
  if (pid == 0) exec_child(argv.data(), program.terminal_fd, null_fd, keep.data(), keep.size());
  if (null_fd >= 0) ::close(null_fd);
  if (pid < 0) return -1;

  int status = 0;
  pid_t r;
  do r = waitpid(pid, &status, 0);
  while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string command_interpreter(const std::optional<std::string>& comspec) {
  if (comspec && is_executable_file(*comspec)) return *comspec;
  if (const char* shell = std::getenv("SHELL"); shell && is_executable_file(shell)) return shell;
  return "/bin/sh";
}

std::string shell_quote(std::string_view word) {
  // The word it's becomes 'it'\''s', and an empty word becomes '', which is still one argument.
  std::string q = "'";
  for (char c : word) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  q += '\'';
  return q;
}

}  // namespace wn::platform
