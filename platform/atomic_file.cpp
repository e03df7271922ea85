#include "platform/atomic_file.h"

#include "platform/dos_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wn::platform {
namespace {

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

}  // namespace

int AtomicFile::open(const std::string& path) {
  abandon();
  path_ = path;
  error_ = 0;
  // The lock sits on the file's inode, and commit() puts a new inode in
  // its place: whoever waited on the old one must look again.
  for (;;) {
    bool created = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;
      // Not even creatable for want of its directory.
      if (fd < 0 && errno == ENOENT) return error_ = kDosPathNotFound;
      created = fd >= 0;
    }
    if (fd < 0) return error_ = dos_code(errno);
    struct stat kind {};
    if (::fstat(fd, &kind) == 0 && S_ISDIR(kind.st_mode)) {
      ::close(fd);
      return error_ = kDosAccessDenied;
    }
    int r;
    do r = ::flock(fd, LOCK_EX); while (r < 0 && errno == EINTR);
    if (r < 0) {
      int e = errno;
      ::close(fd);
      if (created) ::unlink(path.c_str());
      return error_ = dos_code(e);
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      existed_ = !created;
      break;
    }
    ::close(fd);
  }

  std::string templ = directory_of(path) + "/." + base_of(path) + ".XXXXXX";
  temp_fd_ = ::mkostemp(templ.data(), O_CLOEXEC);
  if (temp_fd_ < 0) {
    int e = dos_code(errno);
    abandon();
    return error_ = e;
  }
  temp_path_ = templ;
  // The replacement keeps the file's permissions and, where we may, its
  // owner, so nodes running as other users can still read and replace it.
  struct stat held {};
  if (::fstat(fd_, &held) == 0) {
    ::fchmod(temp_fd_, held.st_mode & 07777);
    if (::fchown(temp_fd_, held.st_uid, held.st_gid) < 0) {
      // Not ours to give away: the group at least, else as it is.
      if (::fchown(temp_fd_, static_cast<uid_t>(-1), held.st_gid) < 0) {}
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
  if (temp_fd_ < 0) return error_ = kDosInvalidHandle;
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t put = ::write(temp_fd_, p, left);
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
  if (temp_fd_ < 0 && !error_) error_ = kDosInvalidHandle;
  if (!error_ && ::fsync(temp_fd_) < 0) error_ = dos_code(errno);
  if (!error_) {
    int fd = temp_fd_;
    temp_fd_ = -1;
    if (::close(fd) < 0) error_ = dos_code(errno);
  }
  if (!error_ && ::rename(temp_path_.c_str(), path_.c_str()) < 0) error_ = dos_code(errno);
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
