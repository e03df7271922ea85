/*
 * Carries out DOS file calls with Linux system calls and turns each failure into a DOS error
 * number. A call that takes a name resolves it first and gives up with the resolver's own error if
 * that fails; the opening calls then share one helper that admits regular files only. The
 * descriptor they hand out is what read, write, seek and close take afterwards. No table of open
 * files is kept here, so the file position lives in the kernel with the descriptor.
 */
#include "platform/dos_files.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_path.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "platform/shared_names.h"

namespace wn::platform {
namespace {

// Changes ASCII letters only, whatever the locale; bytes above 127 compare as they are.
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// One part (name or extension) of a DOS mask: "?" matches any one character
// or nothing at the end, "*" the rest of the part.
bool match_part(std::string_view mask, std::string_view name) {
  size_t i = 0;
  for (; i < mask.size(); ++i) {
    if (mask[i] == '*') return true;
    if (i >= name.size()) {
      if (mask[i] != '?') return false;
      continue;
    }
    if (mask[i] != '?' && ascii_upper(mask[i]) != ascii_upper(name[i])) return false;
  }
  // Characters of the name left over after the mask fail the match: "AB" does not match "ABC".
  return i >= name.size();
}

// Base and extension are split at the last dot and matched apart. A missing dot means an empty
// extension, so "*.*" matches "README", while "*" alone does not match "A.TXT".
bool match_dos_mask(std::string_view mask, std::string_view name) {
  if (name == "." || name == "..") return false;
  auto split = [](std::string_view s, std::string_view& base, std::string_view& ext) {
    size_t dot = s.rfind('.');
    base = dot == std::string_view::npos ? s : s.substr(0, dot);
    ext = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
  };
  std::string_view mb, me, nb, ne;
  split(mask, mb, me);
  split(name, nb, ne);
  return match_part(mb, nb) && match_part(me, ne);
}

// A host file opened as a file: what stands at its name instead (a FIFO, a
// device, a socket, a directory) neither holds the door nor is read.
int open_file(const std::string& path, int flags, mode_t mode = 0) {
  // O_NOCTTY keeps a terminal opened by name from becoming the controlling one. O_NONBLOCK is
  // added for the open alone, so that a FIFO with no writer returns at once; keep_regular gets the
  // flags without it.
  flags |= O_CLOEXEC | O_NOCTTY;
  return keep_regular(open_current(path, flags | O_NONBLOCK, mode), flags);
}

}  // namespace

// Takes errno as the failing call left it: save it before any cleanup that may change it, as
// file_open_append does around close.
int dos_error_from_errno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT:
    case ESTALE:  // what the name led to is gone (replaced on another machine)
    case ENXIO:
    case ENODEV: return kDosFileNotFound;  // a device not there
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: return 8;  // insufficient memory
    case EXDEV: return 17;  // not the same device
    case EAGAIN:
    case EBUSY:
    case ETXTBSY: return 32;  // sharing violation
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 39;   // disk full (or no more for this process)
    case EEXIST: return 80;  // file exists
    case EINVAL: return 1;   // invalid function
    default: return 31;      // general failure
  }
}

int file_open(std::string_view dos_name, DosAccess access, int& handle) {
  handle = -1;
  ResolvedPath r = resolve_dos_path(dos_name);
  if (r.error) return r.error;
  int flags = access == DosAccess::read         ? O_RDONLY
              : access == DosAccess::write      ? O_WRONLY
              : access == DosAccess::read_write ? O_RDWR
                                                : -1;
  // Reached when a caller casts some other number to DosAccess; a bad name is reported ahead of a
  // bad code.
  if (flags < 0) return 12;  // invalid access code
  int fd = open_file(r.path, flags);
  if (fd < 0) return dos_error_from_errno(errno);
  handle = fd;
  return 0;
}

int file_create(std::string_view dos_name, int& handle) {
  handle = -1;
  ResolvedPath r = resolve_dos_path(dos_name);
  if (r.error) return r.error;
  int fd = open_file(r.path, O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return dos_error_from_errno(errno);
  handle = fd;
  return 0;
}

int file_open_append(std::string_view dos_name, int& handle) {
  handle = -1;
  ResolvedPath r = resolve_dos_path(dos_name);
  if (r.error) return r.error;
  int fd = open_file(r.path, O_RDWR | O_APPEND | O_CREAT, 0666);
  if (fd < 0) return dos_error_from_errno(errno);
  struct stat st {};
  fstat(fd, &st);
  // An empty file has no Ctrl-Z to cut, so the lock is skipped.
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    int locked;
    do locked = flock(fd, LOCK_EX);
    while (locked < 0 && errno == EINTR);
    // The size is taken again because another node may have cut or lengthened the file while this
    // one waited for the lock.
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
      // Start of the last block that holds data: size 300 gives 256, and size 256 gives 128, not
      // an empty block at 256.
      const off_t block = (st.st_size - 1) / 128 * 128;
      char buf[128];
      ssize_t n = pread(fd, buf, sizeof buf, block);
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] != '\x1a') continue;
        // The cut is at the first Ctrl-Z in the block, so whatever follows it goes too.
        if (ftruncate(fd, block + i) != 0) {
          const int err = errno;
          close(fd);
          return dos_error_from_errno(err);
        }
        break;
      }
    }
    if (locked == 0) flock(fd, LOCK_UN);
  }
  handle = fd;
  return 0;
}

// Loops because one read may return less than asked. An error after some bytes have arrived ends
// the call with 0 and the short count; the error itself is returned only when nothing was read.
int file_read(int handle, std::span<uint8_t> buffer, size_t& count) {
  count = 0;
  while (count < buffer.size()) {
    ssize_t n = read(handle, buffer.data() + count, buffer.size() - count);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (count > 0) break;
      return dos_error_from_errno(errno);
    }
    if (n == 0) break;
    count += static_cast<size_t>(n);
  }
  return 0;
}

int file_write(int handle, std::span<const uint8_t> data, size_t& count) {
  count = 0;
  while (count < data.size()) {
    ssize_t n = write(handle, data.data() + count, data.size() - count);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full disk is a short count, not an error, as DOS has it.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || count > 0) return 0;
      return dos_error_from_errno(errno);
    }
    if (n == 0) break;
    count += static_cast<size_t>(n);
  }
  return 0;
}

int file_seek(int handle, int32_t offset, DosSeek method, uint32_t& position) {
  int whence = method == DosSeek::from_start     ? SEEK_SET
               : method == DosSeek::from_current ? SEEK_CUR
               : method == DosSeek::from_end     ? SEEK_END
                                                 : -1;
  if (whence < 0) return 1;
  off_t r = lseek(handle, offset, whence);
  // A seek to before the start of the file fails with EINVAL, which the general table would give
  // as 1. `position` is left untouched on failure.
  if (r < 0) return errno == EINVAL ? 25 : dos_error_from_errno(errno);  // 25: seek error
  position = static_cast<uint32_t>(r);
  return 0;
}

int file_close(int handle) {
  if (handle < 0) return kDosInvalidHandle;
  // Other close errors count as success: Linux has released the descriptor by then, and a second
  // close could hit a file opened since under the same number.
  if (close(handle) != 0 && errno == EBADF) return kDosInvalidHandle;
  return 0;
}

int file_delete(std::string_view dos_name) {
  ResolvedPath r = resolve_dos_path(dos_name);
  if (r.error) return r.error;
  struct stat st;
  // lstat looks at the name itself, so a symbolic link to a directory is not refused here and
  // unlink removes just the link.
  if (lstat(r.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kDosAccessDenied;
  if (unlink(r.path.c_str()) != 0) return dos_error_from_errno(errno);
  return 0;
}

int file_rename(std::string_view from_dos_name, std::string_view to_dos_name) {
  ResolvedPath from = resolve_dos_path(from_dos_name);
  if (from.error) return from.error;
  ResolvedPath to = resolve_dos_path(to_dos_name);
  if (to.error) return to.error;
  // DOS never replaces an existing file by renaming over it.
  if (renameat2(AT_FDCWD, from.path.c_str(), AT_FDCWD, to.path.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  // RENAME_NOREPLACE tests and renames in one step, so no file can appear at the target in
  // between. A taken name gives 5 here, not the 80 of the general table.
  if (errno == EEXIST) return kDosAccessDenied;
  return dos_error_from_errno(errno);
}

bool find_first(std::string_view dos_mask) {
  // The mask may come from a fixed buffer: the first NUL ends it, and without one the whole view
  // is used.
  dos_mask = dos_mask.substr(0, dos_mask.find('\0'));
  if (dos_mask.empty()) return false;
  ResolvedPath r = resolve_dos_path(dos_mask);
  if (r.error) return false;
  const std::string dir = directory_of(r.path);
  const std::string last = base_of(r.path);
  if (last.find_first_of("?*") == std::string::npos) {
    struct stat st;
    // stat follows links, so a link whose target is gone counts as not found.
    return stat(r.path.c_str(), &st) == 0;
  }
  DIR* dp = opendir(dir.c_str());
  if (!dp) return false;
  bool found = false;
  // Only the last component is matched as a mask, and the scan stops at the first hit, since the
  // answer is just yes or no.
  while (dirent* e = readdir(dp)) {
    if (match_dos_mask(last, e->d_name)) {
      found = true;
      break;
    }
  }
  closedir(dp);
  return found;
}

}  // namespace wn::platform
