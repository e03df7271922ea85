/*
 * Works out how a file may be replaced, and gives the reason in words for the sysop. replace_way
 * resolves a symbolic link first, then tests the directory, the lock file and the file itself, and
 * returns at the first obstacle. A file that passes them all goes to replace_way_of, which chooses
 * between renaming over it and rewriting it in place. The order matters, as later tests rely on
 * the earlier ones and a more telling reason must win over a general one.
 */
#include "platform/replace_way.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos_files.h"
#include "platform/own_names.h"
#include "platform/path_text.h"

namespace wn::platform {
namespace {

bool effective_access(const std::string& path, int mode) {
  // AT_EACCESS asks for the effective user, the one that opens and renames are judged by; without
  // it the real user would be tested.
  return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

}  // namespace

std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a plain file";
}

std::string unchangeable_reason(const std::string& path) {
  // O_NONBLOCK keeps a FIFO without a writer from holding up the open, and O_NOFOLLOW makes a
  // final symbolic link fail here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return "";
  int flags = 0;
  const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  // Some file systems have no such flags and fail the ioctl, so an empty answer means that no
  // obstacle was found, not that there is none.
  if (!known) return "";
  if (flags & FS_IMMUTABLE_FL)
    return "it is immutable (chattr +i): chattr -i it to let the door save";
  if (flags & FS_APPEND_FL)
    return "it is append-only (chattr +a), and the door replaces it whole: chattr -a it";
  return "";
}

ReplacePlan replace_way_of(const struct stat& file, const struct stat& dir,
                           const std::string& dir_name, nlink_t own_names) {
  if (!effective_access(dir_name, W_OK | X_OK))
    return {ReplaceWay::in_place,
            "rewritten in place, as the door may not create files in " + dir_name};
  const uid_t me = ::geteuid();
  // In a sticky directory only root and the owner of the file or of the directory may rename over
  // it. With a directory of mode 1777 owned by root, a file of user 1000 and the door as user
  // 1001, the file is rewritten in place.
  if ((dir.st_mode & S_ISVTX) && me != 0 && file.st_uid != me && dir.st_uid != me)
    return {ReplaceWay::in_place, "rewritten in place, as " + dir_name +
                                      " is sticky and the file is another user's: the door may "
                                      "not rename over it"};
  // With 3 links of which 1 is the door's, 2 names remain and the file is rewritten in place; with
  // 2 and 1, one remains and it may be renamed over. The comparison keeps the unsigned subtraction
  // from wrapping.
  const nlink_t names = file.st_nlink > own_names ? file.st_nlink - own_names : 1;
  if (names > 1)
    return {ReplaceWay::in_place, "rewritten in place, so that its " + std::to_string(names) +
                                      " names (hard links) keep sharing it"};
  return {};
}

// How many of the file's links are version names of the door's (either
// release's shape, ".BASE.v" and hex): those are no sysop's hard links.
nlink_t own_names_of(const std::string& dir, const std::string& base, const struct stat& file) {
  nlink_t own = 0;
  DIR* dp = ::opendir(dir.c_str());
  // With an unreadable directory no link is discounted, so a file with several links is rewritten
  // in place.
  if (!dp) return 0;
  while (dirent* e = ::readdir(dp)) {
    if (!is_any_version_name(e->d_name, base)) continue;
    struct stat v {};
    // Inode numbers are unique only within one device, so both are compared. lstat keeps a
    // symbolic link to the file from counting as one of its links.
    if (::lstat((dir + "/" + e->d_name).c_str(), &v) == 0 && v.st_ino == file.st_ino &&
        v.st_dev == file.st_dev)
      ++own;
  }
  ::closedir(dp);
  return own;
}

int file_behind(const std::string& path, std::string& out) {
  struct stat st {};
  // A path that does not exist also succeeds and stands for itself, so a new file is not taken for
  // a broken link.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    out = path;
    return 0;
  }
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return errno == ENOENT ? kDosFileNotFound : dos_error_from_errno(errno);
  out = real;
  std::free(real);
  return 0;
}

ReplacePlan replace_way(const std::string& path, bool beside) {
  std::string file;
  if (file_behind(path, file) != 0)
    return {ReplaceWay::broken_link, "a symbolic link that leads nowhere (or a loop)"};
  // Taken from the resolved file, as the rename happens beside the link's target and not beside
  // the link.
  const std::string dir = directory_of(file);
  struct stat dir_st {};
  if (::stat(dir.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode))
    return {ReplaceWay::no_directory, "there is no directory " + dir};
  if (beside) {
    const std::string lock = lock_file_of(file);
    struct stat lock_st {};
    // A lock file that is not there is no obstacle.
    if (::lstat(lock.c_str(), &lock_st) == 0) {
      if (!S_ISREG(lock_st.st_mode))
        return {ReplaceWay::no_lock_file,
                "its lock file " + lock + " is " +
                    (S_ISLNK(lock_st.st_mode) ? std::string("a symbolic link")
                                              : kind_of(lock_st.st_mode)) +
                    ": remove it"};
      if (!effective_access(lock, R_OK | W_OK))
        return {ReplaceWay::no_lock_file, "the door's user may not write its lock file " + lock +
                                              ": chmod it 0666 or chown it"};
    }
  }
  struct stat st {};
  // A file that cannot be looked up is treated as a new one, which needs only a directory that
  // takes it.
  if (::stat(file.c_str(), &st) != 0) {
    if (effective_access(dir, W_OK | X_OK)) return {};
    return {ReplaceWay::denied, "the door's user may not create a file in " + dir};
  }
  if (!S_ISREG(st.st_mode)) return {ReplaceWay::not_a_file, "it is " + kind_of(st.st_mode)};
  // Tested apart from the access check below, which root passes even on a file of mode 0444.
  if ((st.st_mode & 0222) == 0) return {ReplaceWay::read_only, "it has no write bit"};
  // Comes before the access check, which an immutable file fails too: the answer would then be a
  // plain denial without the cure.
  if (std::string why = unchangeable_reason(file); !why.empty())
    return {ReplaceWay::unchangeable, why};
  if (!effective_access(file, R_OK | W_OK))
    return {ReplaceWay::denied, "the door's user may not write it"};
  // A file with a single link has nothing to discount, which saves reading the directory.
  const nlink_t own = st.st_nlink > 1 ? own_names_of(dir, base_of(file), st) : 0;
  return replace_way_of(st, dir_st, dir, own);
}

}  // namespace wn::platform
