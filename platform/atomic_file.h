#pragma once
// Replacing a file that other nodes share, without ever losing or tearing it.
//
// open() takes an exclusive lock (waiting while another process holds it),
// so the holder reads the contents no other node can change until it is
// done; the new contents go to a temporary file in the same directory, and
// commit() flushes it to disk and renames it over the file. A reader that
// takes no lock sees the old file or the new one, whole; a crash or a full
// disk before the rename leaves the old file as it was.
//
// A file that nodes share (Locking::beside) is locked through a file beside
// it, ".NAME.lock", made once and never replaced or removed, so that a lock
// is never taken on a file another node has just renamed over (storage
// shared between machines answers that with ESTALE); the file itself is
// opened by name only under that lock, and locked too, for anything that
// locks only the file. Any other file is locked itself.
//
// On shared storage (a network or FUSE file system) a machine's cache may,
// for a moment, still lead the name to the file another machine replaced.
// There the holder gives each new version a second name used once,
// ".NAME.v<inode in hex>", and writes "WALLNOTE-LOCK inode size name" at
// the start of the lock file, which is kept larger than a client caches and
// read past the page cache; the next holder opens the version by that name,
// which no cache has seen, while the file still has its own name too, and
// else opens its own name until it leads to the version the record names
// (looking again briefly), so no node reads a replaced file under the lock.
//
// A symbolic link is followed: the file it names is replaced and the link
// stays, so boards sharing one file through links keep sharing it. A link
// to nothing is "file not found".
//
// Where the directory takes no new files (a door running as a user who may
// write the file but not its directory), the new contents are kept until
// commit() and then written over the file in place, still under the lock:
// written, cut to their length and flushed, as on DOS. That is not proof
// against a crash in the middle of the write; in_place() tells which way
// the file goes.
//
// A file that may not be written (no write permission, or no write bit at
// all: the read-only attribute) is not opened: access denied (5), and it
// keeps its contents.
//
// Temporary files that an interrupted replacement left behind (the door's
// own naming, older than a few minutes) are removed once the lock is held.
//
// A replacement whose whole contents are known at the start (open_for) and
// that the file already holds byte for byte leaves the file alone: no
// temporary, no flush, no rename, the same inode and times. The door file
// of a call that goes on is saved back as it was read, so this is the
// usual case at the door's exit.
//
// Use per replacement, under the lock:
//   AtomicFile f;
//   if (int e = f.open(path)) ...;        // DOS error code
//   while ((n = f.read(buf, sizeof buf)) > 0) ...;
//   f.write(...); ...
//   if (int e = f.commit()) ...;
// Forgetting commit() (or an error) abandons the new contents.
//
// Results are DOS error codes as platform/dos_files gives them (0 success,
// 2 file not found, 3 path not found, 5 access denied, 39 disk full, ...).
// `path` is a host path: resolve DOS names first.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace wn::platform {

// The operating system calls by which a replacement writes, flushes and
// renames: the real ones by default, failing ones in tests (a full disk, a
// flush or a rename that fails). Each returns as the system call does, with
// errno set on a failure.
struct FileCalls {
  long (*write)(int fd, const char* bytes, size_t n);
  long (*write_at)(int fd, const char* bytes, size_t n, long long offset);
  int (*truncate)(int fd, long long length);
  int (*flush)(int fd);
  int (*rename)(const char* from, const char* to);

  static FileCalls os();
};

// How a replacement of `path` would go, found without writing or locking
// anything (the same rules as AtomicFile's).
enum class ReplaceWay {
  crash_proof,   // a temporary beside the file, renamed over it
  in_place,      // the directory takes no new file: rewritten in place
  read_only,     // the file has no write bit: it keeps its contents (5)
  denied,        // the file, or its directory for a new one, may not be written (5)
  no_directory,  // its directory is not there (3)
  broken_link,   // a symbolic link that leads nowhere (2)
};
ReplaceWay replace_way(const std::string& path);

// What open() locks: the file itself, or (for a file that nodes share) the
// lock file beside it and then the file.
enum class Locking { file_itself, beside };

class AtomicFile {
 public:
  AtomicFile() : calls_(FileCalls::os()) {}
  explicit AtomicFile(const FileCalls& calls) : calls_(calls) {}
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile() { abandon(); }

  // Locks `path` and prepares its replacement. A missing file is created
  // empty so that there is something to lock (existed() is then false);
  // it is removed again if the replacement is abandoned.
  int open(const std::string& path, Locking locking = Locking::file_itself);
  // As open(), for new contents known whole now, which it writes (an error
  // in the writing is commit()'s); only commit() or abandon() follow. When
  // the file already holds exactly these, nothing is prepared and
  // commit() only unlocks.
  int open_for(const std::string& path, std::string_view contents);
  bool is_open() const { return fd_ >= 0; }
  bool existed() const { return existed_; }
  // The file is rewritten in place at commit() (its directory took no
  // temporary file).
  bool in_place() const { return in_place_; }

  // The current contents, from the start: bytes read, 0 at the end, -1 on
  // an error (error() tells which).
  long read(char* buf, size_t n);
  // Back to the start of the current contents.
  int rewind();

  // Appends to the new contents. An error sticks: commit() then fails.
  int write(std::string_view bytes);

  // Flushes the new contents to disk, renames them over the file (keeping
  // its permission bits and owner), flushes the directory and unlocks. On
  // an error the old file stays and the new contents are dropped. In place:
  // writes them over the file, cuts it to their length, flushes, unlocks.
  int commit();
  // Drops the new contents, leaves the file as it was, unlocks.
  void abandon();

  int error() const { return error_; }

  // Temporary files of interrupted replacements older than this are stale.
  static constexpr long kStaleSeconds = 300;

 private:
  FileCalls calls_;
  std::string path_;  // the file itself, links followed
  std::string temp_path_;
  int fd_ = -1;                  // the locked file
  int lock_fd_ = -1;             // the file beside it that locks its replacements
  bool shared_storage_ = false;  // on a network or FUSE file system
  int temp_fd_ = -1;             // its replacement
  bool existed_ = false;
  bool in_place_ = false;
  bool unchanged_ = false;  // open_for() found the contents already there
  std::string pending_;     // in place: the new contents until commit()
  int error_ = 0;

  int lock(const std::string& path, Locking locking);  // the lock, and stale temporaries gone
  int take_lock_file();
  void unlock();
  struct FileIdentity {
    bool known = false;
    ino_t inode = 0;
    off_t size = 0;
    std::string link;  // a second name of the file, used once: no cache has it
  };
  FileIdentity read_identity() const;
  void write_identity(const struct stat& now, const std::string& link);
  bool open_by_link(const FileIdentity& last);
  std::string link_;
  int open_by_name(const FileIdentity& last);
  bool take_contents();
  bool holding_ = false;  // read whole under the lock: the contents here
  std::string held_;
  size_t held_at_ = 0;  // the file's once-used name as the last holder left it
  int prepare();        // the temporary, or the rewrite in place
  bool holds(std::string_view contents) const;
};

}  // namespace wn::platform
