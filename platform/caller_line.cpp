#include "platform/caller_line.h"

#include <array>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "common/line_choice.h"

namespace wn::platform {
namespace {

// The device number of the controlling terminal (field 7 of /proc/self/stat),
// 0 when there is none.
dev_t controlling_terminal_device() {
  FILE* f = std::fopen("/proc/self/stat", "re");
  if (!f) return 0;
  char buf[1024];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // The command name in brackets may hold anything: count from the last ')'.
  const char* p = std::strrchr(buf, ')');
  if (!p) return 0;
  unsigned long tty_nr = 0;
  // Skips state, parent, process group and session to reach the terminal number; zero means the
  // process has no terminal.
  if (std::sscanf(p + 1, " %*c %*d %*d %*d %lu", &tty_nr) != 1 || tty_nr == 0) return 0;
  // The major number sits in bits 8 to 19 and the minor is split around it. For example 34817 is
  // 0x8801, giving major 136 and minor 1.
  unsigned major_nr = static_cast<unsigned>((tty_nr >> 8) & 0xFFF);
  unsigned minor_nr = static_cast<unsigned>((tty_nr & 0xFF) | ((tty_nr >> 12) & 0xFFF00));
  return makedev(major_nr, minor_nr);
}

bool is_terminal_device(const struct stat& st, dev_t device) {
  return device != 0 && S_ISCHR(st.st_mode) && st.st_rdev == device;
}

bool same_file(const struct stat& a, const struct stat& b) {
  // Two device nodes with different inodes can lead to one device, so character devices are
  // compared by device number.
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool device_path(std::string_view comdev) {
  // An empty COMDEV is ruled out before parsing, so the serial default never counts as a named
  // path.
  return !comdev.empty() && parse_line_choice(comdev, 0).kind == LineChoice::Kind::device;
}

}  // namespace

std::vector<int> handed_line_fds(std::string_view comdev) {
  const LineChoice choice = parse_line_choice(comdev, 0);
  if (choice.kind == LineChoice::Kind::stdio) return {STDIN_FILENO, STDOUT_FILENO};
  if (choice.kind == LineChoice::Kind::descriptor) return {choice.fd};
  return {};
}

bool is_controlling_terminal(int fd) {
  if (fd < 0 || !isatty(fd)) return false;
  pid_t session = getsid(0);
  if (session > 0 && tcgetsid(fd) == session) return true;
  struct stat st {};
  // Reached when the session test fails; the device number can still show that it is the same
  // terminal.
  return fstat(fd, &st) == 0 && is_terminal_device(st, controlling_terminal_device());
}

bool controlling_terminal_is_line(std::string_view comdev) {
  for (int fd : handed_line_fds(comdev))
    if (is_controlling_terminal(fd)) return true;
  if (!device_path(comdev)) return false;
  struct stat st {};
  return stat(std::string(comdev).c_str(), &st) == 0 &&
         is_terminal_device(st, controlling_terminal_device());
}

bool reaches_line(int fd, std::string_view comdev) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return false;
  if (comdev.empty()) return isatty(fd) && !is_controlling_terminal(fd);
  for (int line_fd : handed_line_fds(comdev)) {
    struct stat line {};
    // An equal descriptor matches at once; otherwise a duplicate or a second opening of the same
    // device is caught by comparing the files.
    if (line_fd == fd || (fstat(line_fd, &line) == 0 && same_file(st, line))) return true;
  }
  struct stat device {};
  return device_path(comdev) && stat(std::string(comdev).c_str(), &device) == 0 &&
         same_file(st, device);
}

namespace {

// Descriptors below this are looked at when the program starts; a host
// hands over low numbers, and the door's own never reach this far first.
constexpr int kNotedDescriptors = 1024;
bool g_noted = false;
std::bitset<kNotedDescriptors> g_open_at_start;

bool open_now(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

}  // namespace

void note_handed_descriptors() {
  // One poll over every number marks the closed ones POLLNVAL: a start
  // costs one system call, not a thousand. Where the limit of open files is
  // below the count, poll refuses, and each number is asked in turn.
  std::array<pollfd, kNotedDescriptors> all{};
  for (int fd = 0; fd < kNotedDescriptors; ++fd) all[static_cast<size_t>(fd)].fd = fd;
  if (poll(all.data(), all.size(), 0) >= 0) {
    for (size_t fd = 0; fd < all.size(); ++fd)
      g_open_at_start[fd] = (all[fd].revents & POLLNVAL) == 0;
  } else {
    for (int fd = 0; fd < kNotedDescriptors; ++fd)
      g_open_at_start[static_cast<size_t>(fd)] = open_now(fd);
  }
  g_noted = true;
}

bool descriptor_open(int fd) {
  if (!open_now(fd)) return false;
  return !g_noted || fd >= kNotedDescriptors || g_open_at_start[static_cast<size_t>(fd)];
}

int missing_handed_descriptor(const LineChoice& choice) {
  std::vector<int> fds;
  if (choice.kind == LineChoice::Kind::stdio) fds = {STDIN_FILENO, STDOUT_FILENO};
  if (choice.kind == LineChoice::Kind::descriptor) fds = {choice.fd};
  for (int fd : fds)
    if (!descriptor_open(fd)) return fd;
  return -1;
}

}  // namespace wn::platform
