#include "platform/atomic_file.h"

#include "platform/dos_files.h"
#include "platform/network_mount.h"
#include "platform/shared_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
// A name that another machine replaced may look like the old file here for
// as long as the client caches it (a second by default); past this many
// pauses it is not a cache any more.
constexpr int kMaxLooksAgain = 150;
// Longer than a client keeps a small file's contents in its cache (64 KiB
// by default on GlusterFS): the lock file's record is read from the server.
// The rest of it is a hole, no space on the disk.
constexpr off_t kLockFileSize = 1 << 20;
// Shared files of the door are a few KB; one larger is read as it goes.
constexpr off_t kHeldContents = 1 << 20;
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

// The file that locks `path`'s replacements: beside it, never replaced or
// removed, so a lock on it never meets a file another node has renamed
// over (which a network file system answers with ESTALE).
std::string lock_file_of(const std::string& path) {
  return directory_of(path) + "/." + base_of(path) + ".lock";
}

int lock_exclusive(int fd) {
  int r;
  do r = ::flock(fd, LOCK_EX);
  while (r < 0 && errno == EINTR);
  return r;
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

// ".BASE.v" and the inode in hex: a second name of one version of the file.
std::string link_name_of(std::string_view base, ino_t inode) {
  char hex[24];
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(inode));
  return "." + std::string(base) + ".v" + hex;
}

bool is_link_name(std::string_view name, std::string_view base) {
  const size_t head = base.size() + 3;  // ".BASE.v"
  if (name.size() <= head || name.size() > head + 16) return false;
  if (name[0] != '.' || name.substr(1, base.size()) != base ||
      name.substr(base.size() + 1, 2) != ".v")
    return false;
  for (char c : name.substr(head))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Under the file's lock no replacement of it is under way, so a temporary
// file of ours beside it is one a killed save left; the age spares anything
// that may still be someone's. A second name other than the current one is
// one a killed save left too, of a version no one reads by it.
void remove_stale_temps(const std::string& path, const std::string& current_link) {
  const std::string dir = directory_of(path);
  const std::string base = base_of(path);
  DIR* dp = ::opendir(dir.c_str());
  if (!dp) return;
  const time_t now = ::time(nullptr);
  while (dirent* e = ::readdir(dp)) {
    if (is_link_name(e->d_name, base) && e->d_name != current_link) {
      ::unlink((dir + "/" + e->d_name).c_str());
      continue;
    }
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
  in_place_ = false;
  unchanged_ = false;
  pending_.clear();
  if (int e = real_file(path, path_)) return error_ = e;
  shared_storage_ = on_shared_storage(directory_of(path_));
  if (locking == Locking::beside)
    if (int e = take_lock_file()) return error_ = e;
  for (int look = 0;; ++look) {
    // What the last holder left: the file the name stands for now.
    const FileIdentity last = read_identity();
    link_ = last.link;
    if (!(shared_storage_ && open_by_link(last)))
      if (int e = open_by_name(last)) return error_ = e;
    if (!shared_storage_ || take_contents()) break;
    // Gone or changed as it was read: a cache still had a replaced file.
    if (!existed_) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    if (look == kMaxLooksAgain) return error_ = kDosFileNotFound;
    pause_before_looking_again();
  }
  remove_stale_temps(path_, link_);
  return 0;
}

// On shared storage the contents are read whole under the lock (up to a
// size no shared file of the door's reaches), so that a read error or a
// short read of a file a cache led to is another look, not a stop.
bool AtomicFile::take_contents() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || st.st_size < 0) return false;
  if (st.st_size > kHeldContents) return true;  // read as it goes
  held_.assign(static_cast<size_t>(st.st_size), '\0');
  for (size_t at = 0; at < held_.size();) {
    const ssize_t got = ::pread(fd_, held_.data() + at, held_.size() - at, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += static_cast<size_t>(got);
  }
  char beyond;
  if (::pread(fd_, &beyond, 1, st.st_size) != 0) return false;
  holding_ = true;
  held_at_ = 0;
  return true;
}

int AtomicFile::open_by_name(const FileIdentity& last) {
  int looks_again = 0;
  auto look_again = [&] {
    if (++looks_again > kMaxLooksAgain) return false;
    pause_before_looking_again();
    return true;
  };
  // The file's own lock as well, for whatever locks only the file; under
  // the lock file no node replaces it, but without one (its directory takes
  // no new file) commit() of another may have put a new inode in its place:
  // whoever waited on the old one must look again. On shared storage a name
  // that another machine replaced may, for a moment, lead nowhere (ESTALE,
  // ENOENT) or to the old file: look again, briefly.
  for (int attempt = 0;; ++attempt) {
    if (attempt == kMaxAttempts) return kDosAccessDenied;
    bool created = false;
    int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ESTALE) {
      if (look_again()) continue;
      return kDosFileNotFound;
    }
    if (fd < 0 && errno == ENOENT) {
      // The last holder left a file here: a cached "no such file".
      if (last.known && look_again()) continue;
      fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      // Made meanwhile by another node, or a link put in its place; on
      // shared storage also a name that is there and not there at once.
      if (fd < 0 && (errno == EEXIST || errno == ESTALE)) {
        if (shared_storage_ && !look_again()) return kDosFileNotFound;
        continue;
      }
      // Not even creatable for want of its directory.
      if (fd < 0 && errno == ENOENT) return kDosPathNotFound;
      created = fd >= 0;
    }
    if (fd < 0) return dos_code(errno);
    struct stat kind {};
    const bool known_kind = ::fstat(fd, &kind) == 0;
    // No kind at all: a file another machine removed, as a cache still has it.
    if (shared_storage_ && (!known_kind || kind.st_mode == 0)) {
      ::close(fd);
      if (look_again()) continue;
      return kDosFileNotFound;
    }
    // A directory, or a file without any write bit (read-only, even for
    // the superuser).
    if (!known_kind || S_ISDIR(kind.st_mode) || (!created && (kind.st_mode & 0222) == 0)) {
      ::close(fd);
      return kDosAccessDenied;
    }
    if (lock_exclusive(fd) < 0) {
      const int e = errno;
      if (created) ::unlink(path_.c_str());
      ::close(fd);
      if ((e == ESTALE || e == ENOENT) && look_again()) continue;
      return dos_code(e);
    }
    struct stat held {
    }, named{};
    const bool current = ::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 &&
                         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    // The old file, as this machine's cache of the name still has it. Past
    // the looks the cache has let go, and the name is what another program
    // put there.
    const bool outdated = current && !created && last.known &&
                          (held.st_ino != last.inode || held.st_size != last.size) &&
                          looks_again < kMaxLooksAgain;
    if (current && !outdated) {
      fd_ = fd;
      existed_ = !created;
      return 0;
    }
    ::close(fd);
    // Past the looks an outdated name is taken as it is (see above).
    if (outdated) {
      look_again();
      continue;
    }
    // A name that changed between the open and the look at it: on shared
    // storage the cache may still be letting go.
    if (shared_storage_ && !look_again()) return kDosAccessDenied;
  }
}

// The record sits at the start of a lock file kept longer than a client
// caches the contents of small files, and is read past the caches: what
// another machine wrote there a moment ago is what this one reads.
AtomicFile::FileIdentity AtomicFile::read_identity() const {
  FileIdentity id;
  if (lock_fd_ < 0 || !shared_storage_) return id;
  const std::string lock_path = lock_file_of(path_);
  int fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_DIRECT);
  if (fd < 0) fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return id;
  alignas(4096) char buf[4096];
  ssize_t got;
  do got = ::pread(fd, buf, sizeof buf, 0);
  while (got < 0 && errno == EINTR);
  ::close(fd);
  unsigned long long inode = 0;
  long long size = -1;
  char link[32] = "";
  if (got <= 0) return id;
  buf[std::min<size_t>(static_cast<size_t>(got), sizeof buf - 1)] = '\0';
  const int fields = std::sscanf(buf, "WALLNOTE-LOCK %llu %lld %31s", &inode, &size, link);
  if (fields >= 2 && size >= 0) {
    id.known = true;
    id.inode = static_cast<ino_t>(inode);
    id.size = static_cast<off_t>(size);
    // Only a name of our own making, beside the file.
    if (fields == 3 && is_link_name(link, base_of(path_))) id.link = link;
  }
  return id;
}

// After a replacement: the file the name now stands for, for the next holder.
void AtomicFile::write_identity(const struct stat& now, const std::string& link) {
  if (lock_fd_ < 0 || !shared_storage_) return;
  char record[128];
  const int n = std::snprintf(record, sizeof record, "WALLNOTE-LOCK %llu %lld %s\n",
                              static_cast<unsigned long long>(now.st_ino),
                              static_cast<long long>(now.st_size), link.c_str());
  if (n <= 0) return;
  struct stat lock_st {};
  if (::fstat(lock_fd_, &lock_st) == 0 && lock_st.st_size < kLockFileSize)
    if (::ftruncate(lock_fd_, kLockFileSize) < 0) return;
  if (::pwrite(lock_fd_, record, static_cast<size_t>(n), 0) == n) ::fsync(lock_fd_);
}

// The file by the second name the last holder gave it, which no machine
// has looked up before, so no cache can answer for it. Only while the
// file also has its own name (a file another program put in its place
// leaves it alone with this one); false and no descriptor otherwise.
bool AtomicFile::open_by_link(const FileIdentity& last) {
  if (!last.known || last.link.empty()) return false;
  const std::string link = directory_of(path_) + "/" + last.link;
  const int fd = ::open(link.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != last.inode ||
      st.st_size != last.size || st.st_nlink < 2 || (st.st_mode & 0222) == 0 ||
      lock_exclusive(fd) < 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  existed_ = true;
  return true;
}

int AtomicFile::take_lock_file() {
  const std::string lock_path = lock_file_of(path_);
  const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
  bool made = false;
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0666);
  if (fd >= 0) {
    made = true;
  } else if (errno == EEXIST) {
    fd = ::open(lock_path.c_str(), O_RDWR | flags);
    // Not ours to write: a lock needs only a descriptor, on most systems.
    if (fd < 0 && errno == EACCES) fd = ::open(lock_path.c_str(), O_RDONLY | flags);
  }
  if (fd < 0) {
    if (errno == ENOENT) return kDosPathNotFound;  // no directory
    // The directory takes no new file (or the name is no file): the data
    // file's own lock alone, which in-place rewrites never replace.
    return 0;
  }
  // Every user who may replace the file may lock it.
  struct stat data {};
  if (made && ::stat(path_.c_str(), &data) == 0) {
    ::fchmod(fd, data.st_mode & 0666);
    if (::fchown(fd, static_cast<uid_t>(-1), data.st_gid) < 0) {
    }
  }
  struct stat kind {};
  if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode) || lock_exclusive(fd) < 0) {
    ::close(fd);
    return 0;
  }
  lock_fd_ = fd;
  return 0;
}

void AtomicFile::unlock() {
  holding_ = false;
  held_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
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
  if (holding_) {
    const size_t got = std::min(n, held_.size() - held_at_);
    std::memcpy(buf, held_.data() + held_at_, got);
    held_at_ += got;
    return static_cast<long>(got);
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
  held_at_ = 0;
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
    unlock();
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
    struct stat now {};
    if (::fstat(fd_, &now) == 0) write_identity(now, link_);
    unlock();
    return 0;
  }
  if (temp_fd_ < 0 && !error_) error_ = kDosInvalidHandle;
  if (!error_ && calls_.flush(temp_fd_) < 0) error_ = dos_code(errno);
  struct stat replacement {};
  if (!error_ && ::fstat(temp_fd_, &replacement) < 0) error_ = dos_code(errno);
  if (!error_) {
    int fd = temp_fd_;
    temp_fd_ = -1;
    if (::close(fd) < 0) error_ = dos_code(errno);
  }
  // On shared storage the new file gets a second name too, used once, by
  // which the next holder on any machine finds it past its caches.
  std::string link;
  if (!error_ && shared_storage_ && lock_fd_ >= 0) {
    link = link_name_of(base_of(path_), replacement.st_ino);
    const std::string linked = directory_of(path_) + "/" + link;
    if (link != link_) ::unlink(linked.c_str());  // a crash's leftover
    if (link == link_ || ::link(temp_path_.c_str(), linked.c_str()) < 0) link.clear();
  }
  if (!error_ && calls_.rename(temp_path_.c_str(), path_.c_str()) < 0) error_ = dos_code(errno);
  if (error_) {
    if (!link.empty()) ::unlink((directory_of(path_) + "/" + link).c_str());
    int e = error_;
    abandon();
    return error_ = e;
  }
  temp_path_.clear();
  if (!link_.empty() && link_ != link) ::unlink((directory_of(path_) + "/" + link_).c_str());
  sync_directory(directory_of(path_));
  write_identity(replacement, link);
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
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
  if (fd_ >= 0) {
    // The empty file made only to hold the lock goes again, still locked,
    // so a waiter finds it gone and looks again.
    if (!existed_) ::unlink(path_.c_str());
  }
  unlock();
}

}  // namespace wn::platform
