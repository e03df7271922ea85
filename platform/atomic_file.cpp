#include "platform/atomic_file.h"

#include "platform/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wn::platform {
namespace {

// Each attempt waits on the lock or loses a race to another node's save;
// a file that keeps changing under us this often is not to be had.
constexpr int kMaxAttempts = 1000;
constexpr size_t kTempSuffix = 6;  // mkostemp's XXXXXX

int dos_code(int err) { return dos_error_from_errno(err); }

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Directory entries are only durable once the directory itself is flushed.
void sync_directory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The file that `path` stands for: itself, or what its symbolic link names.
int real_file(const std::string& path, std::string& out) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    out = path;
    return 0;
  }
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return errno == ENOENT ? kDosFileNotFound : dos_code(errno);
  out = real;
  std::free(real);
  return 0;
}

bool is_temp_name(std::string_view name, std::string_view base) {
  if (name.size() != base.size() + 2 + kTempSuffix) return false;
  if (name[0] != '.' || name.substr(1, base.size()) != base || name[base.size() + 1] != '.')
    return false;
  for (char c : name.substr(base.size() + 2)) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) return false;
  }
  return true;
}

// Under the file's lock no replacement of it is under way, so a temporary
// file of ours beside it is one a killed save left; the age spares anything
// that may still be someone's.
void remove_stale_temps(const std::string& path) {
  const std::string dir = directory_of(path);
  const std::string base = base_of(path);
  DIR* dp = ::opendir(dir.c_str());
  if (!dp) return;
  const time_t now = ::time(nullptr);
  while (dirent* e = ::readdir(dp)) {
    if (!is_temp_name(e->d_name, base)) continue;
    const std::string temp = dir + "/" + e->d_name;
    struct stat st {};
    if (::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime < AtomicFile::kStaleSeconds) continue;
    ::unlink(temp.c_str());
  }
  ::closedir(dp);
}

// All of `bytes` at `offset`; false with errno set on a failure.
bool write_all_at(const FileCalls& calls, int fd, std::string_view bytes, off_t offset) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    long put = calls.write_at(fd, p, left, offset);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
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
bool read_all_at(int fd, char* buf, size_t n, off_t offset) {
  while (n > 0) {
    ssize_t got = ::pread(fd, buf, n, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buf += got;
    offset += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool writable_directory(const std::string& dir) {
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

FileCalls FileCalls::os() {
  return {
      .write = [](int fd, const char* bytes, size_t n) -> long { return ::write(fd, bytes, n); },
      .write_at = [](int fd, const char* bytes, size_t n, long long offset) -> long {
        return ::pwrite(fd, bytes, n, static_cast<off_t>(offset));
      },
      .truncate = [](int fd,
                     long long length) { return ::ftruncate(fd, static_cast<off_t>(length)); },
      .flush = [](int fd) { return ::fsync(fd); },
      .rename = [](const char* from, const char* to) { return ::rename(from, to); },
  };
}

ReplaceWay replace_way(const std::string& path) {
  std::string file;
  if (real_file(path, file) != 0) return ReplaceWay::broken_link;
  const std::string dir = directory_of(file);
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    struct stat dir_st {};
    if (::stat(dir.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode))
      return ReplaceWay::no_directory;
    return writable_directory(dir) ? ReplaceWay::crash_proof : ReplaceWay::denied;
  }
  if (S_ISDIR(st.st_mode)) return ReplaceWay::denied;
  if ((st.st_mode & 0222) == 0) return ReplaceWay::read_only;
  if (::access(file.c_str(), R_OK | W_OK) != 0) return ReplaceWay::denied;
  return writable_directory(dir) ? ReplaceWay::crash_proof : ReplaceWay::in_place;
}

int AtomicFile::open(const std::string& path) {
  if (int e = lock(path)) return e;
  return prepare();
}

int AtomicFile::open_for(const std::string& path, std::string_view contents) {
  if (int e = lock(path)) return e;
  if (holds(contents)) {
    unchanged_ = true;
    return 0;
  }
  if (int e = prepare()) return e;
  write(contents);  // an error sticks, for commit()
  return 0;
}

int AtomicFile::lock(const std::string& path) {
  abandon();
  error_ = 0;
  in_place_ = false;
  unchanged_ = false;
  pending_.clear();
  if (int e = real_file(path, path_)) return error_ = e;
  // The lock sits on the file's inode, and commit() puts a new inode in
  // its place: whoever waited on the old one must look again.
  for (int attempt = 0;; ++attempt) {
    if (attempt == kMaxAttempts) return error_ = kDosAccessDenied;
    bool created = false;
    int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      // Made meanwhile by another node, or a link put in its place.
      if (fd < 0 && errno == EEXIST) continue;
      // Not even creatable for want of its directory.
      if (fd < 0 && errno == ENOENT) return error_ = kDosPathNotFound;
      created = fd >= 0;
    }
    if (fd < 0) return error_ = dos_code(errno);
    struct stat kind {};
    // A directory, or a file without any write bit (read-only, even for
    // the superuser).
    if (::fstat(fd, &kind) != 0 || S_ISDIR(kind.st_mode) ||
        (!created && (kind.st_mode & 0222) == 0)) {
      ::close(fd);
      return error_ = kDosAccessDenied;
    }
    int r;
    do r = ::flock(fd, LOCK_EX);
    while (r < 0 && errno == EINTR);
    if (r < 0) {
      int e = errno;
      if (created) ::unlink(path_.c_str());
      ::close(fd);
      return error_ = dos_code(e);
    }
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      existed_ = !created;
      break;
    }
    ::close(fd);
  }

  remove_stale_temps(path_);
  return 0;
}

// Read back from the page cache; only a file of the same size can hold them.
bool AtomicFile::holds(std::string_view contents) const {
  struct stat held {};
  if (::fstat(fd_, &held) != 0 || held.st_size < 0 ||
      static_cast<size_t>(held.st_size) != contents.size())
    return false;
  char buf[4096];
  for (size_t at = 0; at < contents.size();) {
    const size_t n = std::min(sizeof buf, contents.size() - at);
    if (!read_all_at(fd_, buf, n, static_cast<off_t>(at)) ||
        std::memcmp(buf, contents.data() + at, n) != 0)
      return false;
    at += n;
  }
  return true;
}

int AtomicFile::prepare() {
  std::string templ = directory_of(path_) + "/." + base_of(path_) + ".XXXXXX";
  temp_fd_ = ::mkostemp(templ.data(), O_CLOEXEC);
  if (temp_fd_ < 0) {
    const int err = errno;
    if (err == EACCES || err == EPERM || err == EROFS) {
      in_place_ = true;
      return 0;
    }
    abandon();
    return error_ = dos_code(err);
  }
  temp_path_ = templ;
  // The replacement keeps the file's permissions and, where we may, its
  // owner, so nodes running as other users can still read and replace it.
  struct stat held {};
  if (::fstat(fd_, &held) == 0) {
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
  for (;;) {
    ssize_t got = ::read(fd_, buf, n);
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    error_ = dos_code(errno);
    return -1;
  }
}

int AtomicFile::rewind() {
  if (fd_ < 0) return error_ = kDosInvalidHandle;
  if (::lseek(fd_, 0, SEEK_SET) < 0) return error_ = dos_code(errno);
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
    long put = calls_.write(temp_fd_, p, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      return error_ = dos_code(errno);
    }
    p += put;
    left -= static_cast<size_t>(put);
  }
  return 0;
}

int AtomicFile::commit() {
  if (unchanged_) {
    // The file, even one made just now to hold the lock, stays as it is.
    unchanged_ = false;
    ::close(fd_);  // unlocks
    fd_ = -1;
    return 0;
  }
  if (in_place_) {
    if (fd_ < 0 && !error_) error_ = kDosInvalidHandle;
    if (!error_ && !write_all_at(calls_, fd_, pending_, 0)) error_ = dos_code(errno);
    if (!error_ && calls_.truncate(fd_, static_cast<long long>(pending_.size())) < 0)
      error_ = dos_code(errno);
    if (!error_ && calls_.flush(fd_) < 0) error_ = dos_code(errno);
    pending_.clear();
    if (error_) {
      int e = error_;
      abandon();
      return error_ = e;
    }
    ::close(fd_);  // unlocks
    fd_ = -1;
    return 0;
  }
  if (temp_fd_ < 0 && !error_) error_ = kDosInvalidHandle;
  if (!error_ && calls_.flush(temp_fd_) < 0) error_ = dos_code(errno);
  if (!error_) {
    int fd = temp_fd_;
    temp_fd_ = -1;
    if (::close(fd) < 0) error_ = dos_code(errno);
  }
  if (!error_ && calls_.rename(temp_path_.c_str(), path_.c_str()) < 0) error_ = dos_code(errno);
  if (error_) {
    int e = error_;
    abandon();
    return error_ = e;
  }
  temp_path_.clear();
  sync_directory(directory_of(path_));
  ::close(fd_);  // unlocks
  fd_ = -1;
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
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
  if (fd_ >= 0) {
    // The empty file made only to hold the lock goes again, still locked,
    // so a waiter finds it gone and looks again.
    if (!existed_) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace wn::platform
