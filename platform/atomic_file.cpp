#include "platform/atomic_file.h"

#include "platform/dos_files.h"
#include "platform/hangup_signals.h"
#include "platform/network_mount.h"
#include "platform/shared_names.h"

#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <thread>

namespace wn::platform {
namespace {

// Longer than a client keeps a small file's contents in its cache (64 KiB
// by default on GlusterFS): the record is read from the server. The rest
// of it is a hole, no space on the disk.
constexpr off_t kLockFileSize = 1 << 20;
constexpr size_t kRecordBlock = 4096;
// Shared files of the door are a few KB; one larger is read as it goes.
constexpr off_t kHeldContents = 1 << 20;
constexpr int kPauseMs = 20;
// How long a node whose call has ended still waits for a lock: the host's
// word ends it within a second.
constexpr int kGraceAfterTheCallMs = 600;
// How often a wait for a lock looks at the call and the clock.
constexpr int kTickMs = 100;
// Leftovers are looked for at every save locally, at every 16th on shared
// storage, where reading a directory is a round trip.
constexpr uint64_t kCleanEvery = 16;

int dos_code(int err) { return dos_error_from_errno(err); }

// Directory entries are only durable once the directory itself is flushed.
void sync_directory(const FileCalls& calls, const std::string& dir) {
  const int fd = calls.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  calls.flush(fd);
  ::close(fd);
}

// All of `bytes` at `offset`; false with errno set on a failure.
bool write_all_at(const FileCalls& calls, int fd, std::string_view bytes, off_t offset) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const long put = calls.write_at(fd, p, left, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    if (put == 0) {
      errno = ENOSPC;
      return false;
    }
    p += put;
    offset += put;
    left -= static_cast<size_t>(put);
  }
  return true;
}

// Exactly `n` bytes at `offset`; false on an error or an early end.
bool read_all_at(const FileCalls& calls, int fd, char* buf, size_t n, off_t offset) {
  while (n > 0) {
    const long got = calls.read_at(fd, buf, n, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buf += got;
    offset += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "process 1234 (flock)" holding an flock on the file, from /proc/locks.
std::string lock_holder(const struct stat& locked) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos) continue;  // a waiter
    unsigned pid = 0, major = 0, minor = 0;
    unsigned long long inode = 0;
    char kind[16], mode[16], access[16];
    if (std::sscanf(line.c_str(), "%*u: %15s %15s %15s %u %x:%x:%llu", kind, mode, access, &pid,
                    &major, &minor, &inode) != 7)
      continue;
    if (inode != locked.st_ino || major != major(locked.st_dev) || minor != minor(locked.st_dev))
      continue;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return "process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
  }
  return "";
}

AtomicFile* open_replacements = nullptr;

// A blocking flock in a thread of its own, so that the caller looks up
// every kTickMs (and at a hang-up signal) and may give up, whatever the
// file system does with a signal during a lock; the release of the lock
// wakes the thread at once. A thread given up on holds a descriptor of its
// own: its lock, when it comes, goes as it closes that.
int lock_in_a_thread(int fd, const std::function<bool()>& give_up) {
  struct Waiter {
    int fd = -1;
    int done[2] = {-1, -1};
    std::atomic<int> result{0};
    ~Waiter() {
      for (int p : done)
        if (p >= 0) ::close(p);
    }
  };
  auto w = std::make_shared<Waiter>();
  w->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (w->fd < 0 || ::pipe2(w->done, O_CLOEXEC) != 0) {
    if (w->fd >= 0) ::close(w->fd);
    return errno;
  }
  std::thread([w] {
    int r;
    do r = ::flock(w->fd, LOCK_EX);
    while (r < 0 && errno == EINTR);
    w->result = r == 0 ? 0 : errno;
    ::close(w->fd);
    const char c = 'x';
    if (::write(w->done[1], &c, 1) < 0) {
    }
  }).detach();
  for (;;) {
    pollfd wait[2] = {{w->done[0], POLLIN, 0}, {hangup_wake_fd(), POLLIN, 0}};
    ::poll(wait, wait[1].fd >= 0 ? 2 : 1, kTickMs);
    if (wait[0].revents) return w->result;
    if (give_up()) return EINTR;
  }
}

}  // namespace

FileCalls FileCalls::os() {
  return {
      .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      .flock = [](int fd, int operation) { return ::flock(fd, operation); },
      .lock_waiting = lock_in_a_thread,
      .fstat = [](int fd, struct stat* st) { return ::fstat(fd, st); },
      .stat = [](const char* path, struct stat* st) { return ::stat(path, st); },
      .read_at = [](int fd, char* bytes, size_t n, long long offset) -> long {
        return ::pread(fd, bytes, n, static_cast<off_t>(offset));
      },
      .write = [](int fd, const char* bytes, size_t n) -> long { return ::write(fd, bytes, n); },
      .write_at = [](int fd, const char* bytes, size_t n, long long offset) -> long {
        return ::pwrite(fd, bytes, n, static_cast<off_t>(offset));
      },
      .truncate = [](int fd,
                     long long length) { return ::ftruncate(fd, static_cast<off_t>(length)); },
      .flush = [](int fd) { return ::fsync(fd); },
      .link = [](const char* from, const char* to) { return ::link(from, to); },
      .unlink = [](const char* path) { return ::unlink(path); },
      .rename = [](const char* from, const char* to) { return ::rename(from, to); },
      .shared = [](const char* dir) { return on_shared_storage(dir); },
      .drop_cache = [](int fd) { ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); },
      .now_ms = []() -> long long {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
      },
      .pause =
          [](int ms) {
            pollfd wake{hangup_wake_fd(), POLLIN, 0};
            ::poll(&wake, wake.fd >= 0 ? 1 : 0, ms);
          },
  };
}

void abandon_all_replacements() {
  while (open_replacements) open_replacements->abandon();
}

void AtomicFile::enlist() {
  next_open_ = open_replacements;
  open_replacements = this;
}

void AtomicFile::delist() {
  for (AtomicFile** p = &open_replacements; *p; p = &(*p)->next_open_)
    if (*p == this) {
      *p = next_open_;
      break;
    }
  next_open_ = nullptr;
}

bool AtomicFile::looked_past(long long deadline) {
  if (calls_.now_ms() >= deadline) return true;
  calls_.pause(kPauseMs);
  return false;
}

int AtomicFile::open(const std::string& path, Locking locking) {
  if (int e = lock(path, locking)) return e;
  return prepare();
}

int AtomicFile::open_for(const std::string& path, std::string_view contents) {
  if (int e = lock(path, Locking::file_itself)) return e;
  if (holds(contents)) {
    unchanged_ = true;
    return 0;
  }
  if (int e = prepare()) return e;
  write(contents);  // an error sticks, for commit()
  return 0;
}

int AtomicFile::lock(const std::string& path, Locking locking) {
  abandon();
  error_ = 0;
  reason_.clear();
  in_place_ = false;
  unchanged_ = false;
  if (int e = file_behind(path, path_)) return error_ = e;
  shared_ = calls_.shared(directory_of(path_).c_str());
  const long long start = calls_.now_ms();
  if (locking == Locking::beside)
    if (int e = take_lock_file(lock_file_of(path_), start)) return error_ = e;
  // Step 4 onwards: one deadline for every look a cache may need.
  const long long deadline = calls_.now_ms() + kLookAgainMs;
  if (shared_ && lock_fd_ >= 0)
    if (int e = read_record()) {
      unlock();
      return error_ = e;
    }
  for (;;) {
    if (int e = open_newest(deadline)) {
      unlock();
      return error_ = e;
    }
    if (int e = decide_way()) {
      abandon();
      return error_ = e;
    }
    if (!shared_ || take_contents()) break;
    // Gone or changed as it was read: a cache still had a replaced file.
    if (!existed_) calls_.unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    if (looked_past(deadline)) {
      unlock();
      return error_ = kDosFileNotFound;
    }
  }
  remove_leftovers();
  enlist();
  return 0;
}

// Steps 1 to 3.
int AtomicFile::take_lock_file(const std::string& lock_path, long long start) {
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  long long looks_until = -1;  // set at the first look again
  for (;;) {
    direct_ = shared_;
    bool made = false;
    int fd = calls_.open(lock_path.c_str(), flags | (direct_ ? O_DIRECT : 0), 0);
    if (fd < 0 && errno == EINVAL && direct_) {
      direct_ = false;  // the record is then read after the cached pages go
      fd = calls_.open(lock_path.c_str(), flags, 0);
    }
    if (fd < 0 && errno == ENOENT) {
      fd =
          calls_.open(lock_path.c_str(), flags | O_CREAT | O_EXCL | (direct_ ? O_DIRECT : 0), 0666);
      made = fd >= 0;
      if (fd < 0 && errno == EEXIST) continue;  // another node made it meanwhile
      if (fd < 0 && errno == ENOENT) return kDosPathNotFound;
      // No lock file, and no new file in this directory: NAME's own lock.
      if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) return 0;
    }
    if (fd < 0) {
      const int e = errno;
      reason_ = "its lock file " + lock_path +
                (e == ELOOP    ? std::string(" is a symbolic link: remove it")
                 : e == EISDIR ? std::string(" is a directory: remove it")
                               : " cannot be opened for writing (" + std::string(std::strerror(e)) +
                                     "): chmod it 0666 or chown it to the door's user");
      return e == ELOOP || e == EISDIR ? kDosAccessDenied : dos_code(e);
    }
    struct stat st {};
    if (calls_.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      reason_ = "its lock file " + lock_path + " is " + kind_of(st.st_mode) + ": remove it";
      ::close(fd);
      return kDosAccessDenied;
    }
    if (made) {
      // Every user who may replace the file may lock it.
      struct stat data {};
      if (calls_.stat(path_.c_str(), &data) == 0) {
        ::fchmod(fd, data.st_mode & 0666);
        if (::fchown(fd, static_cast<uid_t>(-1), data.st_gid) < 0) {
        }
      }
    }
    const int e = wait_for_lock(fd, lock_path, start);
    struct stat named {};
    const bool current = e == 0 && calls_.fstat(fd, &lock_id_) == 0 &&
                         calls_.stat(lock_path.c_str(), &named) == 0 && same_file(lock_id_, named);
    if (current) {
      if (shared_ && lock_id_.st_size < kLockFileSize) calls_.truncate(fd, kLockFileSize);
      lock_fd_ = fd;
      return 0;
    }
    ::close(fd);
    // Locked, but no longer the lock file's name (removed, replaced: look
    // again), or a lock file another machine replaced (ESTALE).
    if (e > 0) return e;
    if (looks_until < 0) looks_until = calls_.now_ms() + kLookAgainMs;
    if (calls_.now_ms() >= looks_until) {
      reason_ = "its lock file " + lock_path + " keeps being removed or replaced";
      return kDosAccessDenied;
    }
    if (e < 0) calls_.pause(kPauseMs);
  }
}

// Step 2: 0 once held; kCallEnded, kLockWaitOver, a DOS code, or -1 for a
// file that went (ESTALE, ENOENT): look again.
int AtomicFile::wait_for_lock(int fd, const std::string& shown, long long start) {
  if (calls_.flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  const auto looked_again = [](int e) { return e == ESTALE || e == ENOENT ? -1 : dos_code(e); };
  if (errno != EWOULDBLOCK) return looked_again(errno);
  int gave_up = 0;
  long long given_up_at = -1;
  const int e = calls_.lock_waiting(fd, [&] {
    // A call that ended still saves what a moment's wait allows (nodes
    // whose callers all hung up at once queue for the caller list).
    if (call_over_ && call_over_()) {
      if (given_up_at < 0) given_up_at = calls_.now_ms() + kGraceAfterTheCallMs;
      if (calls_.now_ms() >= given_up_at) gave_up = kCallEnded;
    }
    if (!gave_up && calls_.now_ms() - start >= kLockWaitSeconds * 1000LL) {
      struct stat st {};
      const std::string holder = calls_.fstat(fd, &st) == 0 ? lock_holder(st) : "";
      reason_ = shown + " was locked by " + (holder.empty() ? "another process" : holder) +
                " for " + std::to_string(kLockWaitSeconds) + " seconds";
      gave_up = kLockWaitOver;
    }
    return gave_up != 0;
  });
  if (e == 0) return 0;
  return e == EINTR && gave_up ? gave_up : looked_again(e);
}

bool AtomicFile::lock_still_named() const {
  struct stat named {};
  return calls_.stat(lock_file_of(path_).c_str(), &named) == 0 && same_file(named, lock_id_);
}

// Step 4, through the locked descriptor.
int AtomicFile::read_record() {
  alignas(kRecordBlock) char buf[kRecordBlock];
  if (!direct_) calls_.drop_cache(lock_fd_);
  long got = calls_.read_at(lock_fd_, buf, sizeof buf, 0);
  if (got < 0 && errno == EINVAL && direct_) {
    // O_DIRECT refused at the read: past the cache the other way.
    ::fcntl(lock_fd_, F_SETFL, ::fcntl(lock_fd_, F_GETFL) & ~O_DIRECT);
    direct_ = false;
    calls_.drop_cache(lock_fd_);
    got = calls_.read_at(lock_fd_, buf, sizeof buf, 0);
  }
  if (got < 0) {
    reason_ = "its lock file could not be read (" + std::string(std::strerror(errno)) + ")";
    return dos_code(errno);
  }
  record_ = parse_lock_record(std::string_view(buf, static_cast<size_t>(got)), base_of(path_));
  return 0;
}

// Step 5.
int AtomicFile::open_newest(long long deadline) {
  generation_ = 0;
  version_.clear();
  if (shared_ && record_ && !record_->version.empty()) {
    if (open_version(record_->version, true)) {
      generation_ = record_->generation;
      version_ = record_->version;
      return 0;
    }
    // Left alone or gone: a save that renamed and did not write the record.
    if (record_->generation) {
      const std::string next = version_name(base_of(path_), record_->generation + 1);
      if (open_version(next, false)) {
        generation_ = record_->generation + 1;
        version_ = next;
        return 0;
      }
    }
  }
  return open_name(deadline);
}

// A version by its once-used name, which no cache can answer for: while it
// is still NAME too (two links), and the record's inode when asked.
bool AtomicFile::open_version(const std::string& name, bool need_record_inode) {
  const std::string path = directory_of(path_) + "/" + name;
  const int fd =
      calls_.open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return false;
  struct stat st {};
  if (calls_.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2 ||
      (st.st_mode & 0222) == 0 || (need_record_inode && st.st_ino != record_->inode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  existed_ = true;
  return true;
}

int AtomicFile::open_name(long long deadline) {
  const int flags = O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  // The record's version left alone: NAME was moved off it, by a save that
  // wrote no record or by another program; NAME is good unless it still
  // leads to that old file.
  bool moved_off = false;
  if (shared_ && record_ && !record_->version.empty()) {
    struct stat v {};
    moved_off = calls_.stat((directory_of(path_) + "/" + record_->version).c_str(), &v) == 0 &&
                v.st_ino == record_->inode && v.st_nlink == 1;
  }
  // A device is not even opened: that may do something.
  struct stat kind {};
  if (calls_.stat(path_.c_str(), &kind) == 0 && !S_ISREG(kind.st_mode)) {
    reason_ = "it is " + kind_of(kind.st_mode);
    return kDosAccessDenied;
  }
  for (int attempt = 0;; ++attempt) {
    if (attempt == 1000) return kDosAccessDenied;
    bool created = false;
    int fd = calls_.open(path_.c_str(), flags, 0);
    if (fd < 0 && errno == ESTALE) {
      if (!looked_past(deadline)) continue;
      return kDosFileNotFound;
    }
    if (fd < 0 && errno == ENOENT) {
      // The last holder left a file here: a cached "no such file".
      if (shared_ && record_ && !looked_past(deadline)) continue;
      fd = calls_.open(path_.c_str(), flags | O_CREAT | O_EXCL, 0666);
      // Made meanwhile, a link put in its place, or a name that is there
      // and not there at once.
      if (fd < 0 && (errno == EEXIST || errno == ESTALE)) {
        if (looked_past(deadline)) return kDosFileNotFound;
        continue;
      }
      if (fd < 0 && errno == ENOENT) return kDosPathNotFound;
      created = fd >= 0;
    }
    if (fd < 0) {
      const int e = errno;
      if (e == EPERM) reason_ = unchangeable_reason(path_);
      return dos_code(e);
    }
    struct stat st {};
    const bool known = calls_.fstat(fd, &st) == 0 && st.st_mode != 0;
    if (!known) {  // a file another machine removed, as a cache still has it
      ::close(fd);
      if (!looked_past(deadline)) continue;
      return kDosFileNotFound;
    }
    if (!S_ISREG(st.st_mode) || (!created && (st.st_mode & 0222) == 0)) {
      if (!S_ISREG(st.st_mode)) reason_ = "it is " + kind_of(st.st_mode);
      ::close(fd);
      return kDosAccessDenied;
    }
    if (lock_fd_ < 0) {
      // Its own lock (1a); the name must still lead to it afterwards.
      const int e = wait_for_lock(fd, path_, calls_.now_ms());
      struct stat named {};
      const bool current =
          e == 0 && calls_.stat(path_.c_str(), &named) == 0 && same_file(named, st);
      if (!current) {
        if (created) calls_.unlink(path_.c_str());
        ::close(fd);
        if (e > 0) return e;
        if (e < 0 && looked_past(deadline)) return kDosFileNotFound;
        continue;
      }
    }
    if (shared_ && record_ && !created) {
      const bool outdated = moved_off ? st.st_ino == record_->inode
                                      : st.st_ino != record_->inode ||
                                            st.st_size != static_cast<off_t>(record_->size);
      // Past the deadline the name is taken as it is: another program put
      // it there.
      if (outdated && !looked_past(deadline)) {
        ::close(fd);
        continue;
      }
    }
    fd_ = fd;
    existed_ = !created;
    return 0;
  }
}

// Step 6.
int AtomicFile::decide_way() {
  struct stat st {
  }, dir{};
  const std::string dir_name = directory_of(path_);
  if (calls_.fstat(fd_, &st) != 0 || calls_.stat(dir_name.c_str(), &dir) != 0)
    return dos_code(errno);
  // More links than the version opened: the directory says whose they are.
  const nlink_t own = st.st_nlink > (version_.empty() ? 1u : 2u)
                          ? own_names_of(dir_name, base_of(path_), st)
                          : (version_.empty() ? 0 : 1);
  const ReplacePlan plan = replace_way_of(st, dir, dir_name, own);
  if (plan.way != ReplaceWay::in_place) return 0;
  in_place_ = true;
  reason_ = plan.reason;
  if (lock_fd_ < 0) return 0;  // already NAME's own lock
  const int e = wait_for_lock(fd_, path_, calls_.now_ms());
  return e < 0 ? kDosFileNotFound : e;
}

// Step 7: the contents whole (up to a size no shared file of the door's
// reaches), so a read error or a short read is another look, not a stop.
bool AtomicFile::take_contents() {
  struct stat st {};
  if (calls_.fstat(fd_, &st) != 0 || st.st_size < 0) return false;
  if (st.st_size > kHeldContents) return true;  // read as it goes
  held_.assign(static_cast<size_t>(st.st_size), '\0');
  if (!read_all_at(calls_, fd_, held_.data(), held_.size(), 0)) return false;
  char beyond;
  if (calls_.read_at(fd_, &beyond, 1, st.st_size) != 0) return false;
  holding_ = true;
  held_at_ = 0;
  return true;
}

// Step 8.
void AtomicFile::remove_leftovers() {
  if (shared_ && record_ && record_->generation % kCleanEvery != 0) return;
  const std::string dir = directory_of(path_);
  const std::string base = base_of(path_);
  DIR* dp = ::opendir(dir.c_str());
  if (!dp) return;
  const time_t now = ::time(nullptr);
  while (dirent* e = ::readdir(dp)) {
    const std::string name = e->d_name;
    const std::string path = dir + "/" + name;
    if (is_version_name(name, base)) {
      // Older than the version opened; one above it may be a killed
      // save's, and its name is never made again.
      if (name != version_ && name_number(name) < generation_) calls_.unlink(path.c_str());
      continue;
    }
    if (!is_temp_name(name, base)) continue;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime >= kStaleSeconds) calls_.unlink(path.c_str());
  }
  ::closedir(dp);
}

// Read back from the page cache; only a file of the same size can hold them.
bool AtomicFile::holds(std::string_view contents) const {
  struct stat held {};
  if (calls_.fstat(fd_, &held) != 0 || held.st_size < 0 ||
      static_cast<size_t>(held.st_size) != contents.size())
    return false;
  char buf[4096];
  for (size_t at = 0; at < contents.size();) {
    const size_t n = std::min(sizeof buf, contents.size() - at);
    if (!read_all_at(calls_, fd_, buf, n, static_cast<off_t>(at)) ||
        std::memcmp(buf, contents.data() + at, n) != 0)
      return false;
    at += n;
  }
  return true;
}

// Step 9's file, or nothing in place.
int AtomicFile::prepare() {
  if (in_place_) return 0;
  for (;;) {
    const std::string temp = directory_of(path_) + "/" + temp_name(base_of(path_), fresh_number());
    temp_fd_ = calls_.open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (temp_fd_ >= 0) {
      temp_path_ = temp;
      break;
    }
    if (errno == EEXIST) continue;
    const int err = errno;
    if (err == EACCES || err == EPERM || err == EROFS) {
      in_place_ = true;
      reason_ = "rewritten in place, as the door could not create a file in " + directory_of(path_);
      if (lock_fd_ >= 0)
        if (int e = wait_for_lock(fd_, path_, calls_.now_ms()))
          return error_ = e < 0 ? kDosFileNotFound : e;
      return 0;
    }
    abandon();
    return error_ = dos_code(err);
  }
  // The replacement keeps the file's permissions and, where we may, its
  // owner, so nodes running as other users can still read and replace it.
  struct stat held {};
  if (calls_.fstat(fd_, &held) == 0) {
    ::fchmod(temp_fd_, held.st_mode & 07777);
    if (::fchown(temp_fd_, held.st_uid, held.st_gid) < 0) {
      // Not ours to give away: the group at least, else as it is.
      if (::fchown(temp_fd_, static_cast<uid_t>(-1), held.st_gid) < 0) {
      }
    }
  }
  return 0;
}

long AtomicFile::read(char* buf, size_t n) {
  if (fd_ < 0) {
    error_ = kDosInvalidHandle;
    return -1;
  }
  const size_t at = held_at_;
  if (holding_) {
    const size_t got = std::min(n, held_.size() - at);
    std::memcpy(buf, held_.data() + at, got);
    held_at_ += got;
    return static_cast<long>(got);
  }
  for (;;) {
    const long got = calls_.read_at(fd_, buf, n, static_cast<long long>(at));
    if (got >= 0) {
      held_at_ += static_cast<size_t>(got);
      return got;
    }
    if (errno == EINTR) continue;
    error_ = dos_code(errno);
    return -1;
  }
}

int AtomicFile::rewind() {
  if (fd_ < 0) return error_ = kDosInvalidHandle;
  held_at_ = 0;
  return 0;
}

int AtomicFile::write(std::string_view bytes) {
  if (error_) return error_;
  if (unchanged_) return error_ = kDosInvalidHandle;
  if (in_place_ && fd_ >= 0) {
    pending_.append(bytes);
    return 0;
  }
  if (temp_fd_ < 0) return error_ = kDosInvalidHandle;
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const long put = calls_.write(temp_fd_, p, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      return error_ = dos_code(errno);
    }
    p += put;
    left -= static_cast<size_t>(put);
  }
  return 0;
}

// Step 13's record: one block, through the locked descriptor.
void AtomicFile::write_record(const struct stat& now, const std::string& version,
                              uint64_t generation) {
  alignas(kRecordBlock) char block[kRecordBlock] = {};
  const std::string text = lock_record_text(
      {.inode = now.st_ino, .size = now.st_size, .version = version, .generation = generation});
  // The zeroes after the text end the record.
  std::copy_n(text.data(), std::min(text.size(), sizeof block), block);
  // A record not written is a crash between the rename and the record,
  // which the next holder reads past (step 5).
  if (calls_.write_at(lock_fd_, block, sizeof block, 0) == static_cast<long>(sizeof block))
    calls_.flush(lock_fd_);
}

int AtomicFile::commit() {
  if (unchanged_) {
    unchanged_ = false;
    unlock();
    return 0;
  }
  const bool keeps_record = shared_ && lock_fd_ >= 0;
  if (in_place_) {
    if (fd_ < 0 && !error_) error_ = kDosInvalidHandle;
    if (!error_ && !write_all_at(calls_, fd_, pending_, 0)) error_ = dos_code(errno);
    if (!error_ && calls_.truncate(fd_, static_cast<long long>(pending_.size())) < 0)
      error_ = dos_code(errno);
    if (!error_ && calls_.flush(fd_) < 0) error_ = dos_code(errno);
    pending_.clear();
    if (error_) {
      const int e = error_;
      abandon();
      return error_ = e;
    }
    struct stat now {};
    if (keeps_record && calls_.fstat(fd_, &now) == 0) write_record(now, version_, generation_);
    unlock();
    return 0;
  }
  if (temp_fd_ < 0 && !error_) error_ = kDosInvalidHandle;
  if (!error_ && calls_.flush(temp_fd_) < 0) error_ = dos_code(errno);
  struct stat replacement {};
  if (!error_ && calls_.fstat(temp_fd_, &replacement) < 0) error_ = dos_code(errno);
  if (!error_) {
    const int fd = temp_fd_;
    temp_fd_ = -1;
    if (::close(fd) < 0) error_ = dos_code(errno);
  }
  const std::string dir = directory_of(path_);
  std::string version;
  uint64_t generation = generation_ ? generation_ + 1 : fresh_number();
  if (!error_ && keeps_record) {
    for (int tries = 0; tries < 8; ++tries, ++generation) {
      const std::string name = version_name(base_of(path_), generation);
      if (calls_.link(temp_path_.c_str(), (dir + "/" + name).c_str()) == 0) {
        version = name;
        break;
      }
      if (errno != EEXIST) break;  // no version: the next holder goes by NAME
    }
  }
  if (!error_ && lock_fd_ >= 0 && !lock_still_named()) {
    error_ = kLockLost;
    reason_ = "its lock file " + lock_file_of(path_) + " was removed or replaced during the save";
  }
  if (!error_ && calls_.rename(temp_path_.c_str(), path_.c_str()) < 0) error_ = dos_code(errno);
  if (error_) {
    if (!version.empty()) calls_.unlink((dir + "/" + version).c_str());
    const int e = error_;
    abandon();
    return error_ = e;
  }
  temp_path_.clear();
  sync_directory(calls_, dir);
  if (keeps_record) {
    write_record(replacement, version, version.empty() ? 0 : generation);
    if (!version_.empty() && version_ != version) calls_.unlink((dir + "/" + version_).c_str());
  }
  unlock();
  return 0;
}

void AtomicFile::abandon() {
  unchanged_ = false;
  pending_.clear();
  if (temp_fd_ >= 0) {
    ::close(temp_fd_);
    temp_fd_ = -1;
  }
  if (!temp_path_.empty()) {
    calls_.unlink(temp_path_.c_str());
    temp_path_.clear();
  }
  // The empty file made only to hold the lock goes again, still locked,
  // so a waiter finds it gone and looks again.
  if (fd_ >= 0 && !existed_) calls_.unlink(path_.c_str());
  unlock();
}

void AtomicFile::unlock() {
  delist();
  holding_ = false;
  held_.clear();
  held_at_ = 0;
  record_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

}  // namespace wn::platform
