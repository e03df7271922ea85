#pragma once
// Replacing a file that other nodes share, without ever losing or tearing it.
//
// The guarantee: one writer at a time; a reader, who takes no lock, sees the
// whole old file or the whole new one; the writer reads the newest version,
// even where another machine's client caches names and contents.
//
// THE PROTOCOL, for a file nodes share (Locking::beside). NAME is the file
// (a symbolic link followed: its target and the target's directory are
// meant); beside it in its directory the door keeps
//   .NAME.lock          the lock file: made once, never replaced or removed
//                       by the door; on shared storage its first 4 KiB hold
//                       the record (LockRecord, platform/own_names.h).
//   .NAME.t<16 hex>     a replacement being written (made with O_EXCL).
//   .NAME.v<16 hex>     on shared storage only: a second name of one
//                       version of NAME, the generation in the record; made
//                       once with link(2), never made again.
// The names and the record are platform/own_names'; the decision of step
// 6 is platform/replace_way's, which the setup check asks too. The steps,
// each system call through FileCalls:
//  1. Open .NAME.lock (O_RDWR|O_NOFOLLOW|O_NONBLOCK; made with O_EXCL when
//     missing); it must be a regular file. Only where it is missing and
//     the directory takes no new file does the door go without it (1a);
//     any other failure (not writable, a symbolic link, a FIFO, a
//     directory) is a stop naming it.
//     1a. NAME's own lock instead: open NAME, flock it, then the name must
//     still lead to the locked file, else again. NAME is then only ever
//     rewritten in place, so its inode, and the lock on it, stay.
//  2. flock(LOCK_EX|LOCK_NB); while another holds it, a blocking flock in
//     a thread of its own (the release wakes it at once, and a file system
//     that ignores signals during a lock cannot hold the node), looked at
//     every 100 ms and at a hang-up signal: the wait ends once the call has
//     ended (the host's SIGHUP or SIGTERM, a lost carrier: call_over) for
//     more than a moment, and after kLockWaitSeconds, a stop naming the
//     holder where /proc/locks tells.
//  3. The locked descriptor is compared with the name (fstat, stat): a lock
//     file removed or replaced meanwhile is no lock; back to 1.
//  4. Shared storage: the record, read through the locked descriptor past
//     the caches (O_DIRECT; where that is refused, the cached pages are
//     dropped first): generation G, NAME's inode and size, version name vG.
//  5. The newest version: on shared storage vG while it is the record's
//     inode and still has NAME too (two links); a vG left alone (a crash
//     between 12 and 13) sends the door to v(G+1) first. Else NAME, looked
//     at again while it leads to nothing (ESTALE, ENOENT) or to a file the
//     record says was replaced. A missing NAME is made empty (O_EXCL) and
//     removed again if the replacement is abandoned. A FIFO, a device, a
//     socket or a directory at NAME is refused, without blocking.
//  6. The way (replace_way's rules): crash-proof, or in place where the
//     directory takes no new file, is sticky and neither it nor NAME is
//     the door's user's, or NAME has hard links besides the door's own
//     names. In place, NAME's own lock is taken too (boards sharing NAME
//     by a hard link have a lock file each, and meet on NAME's lock).
//  7. Shared storage: the contents are read whole; a read that fails
//     (ENOENT, ESTALE: a version removed since the cache led here) or
//     comes out short is another look, back to 5.
//  8. The door's own leftovers are removed: temporaries older than
//     kStaleSeconds and version names older than vG (on shared storage at
//     every 16th generation), names only of exactly the shapes above.
// Committing:
//  9. The new contents go to .NAME.t…, with NAME's mode and owner, fsync.
// 10. Shared storage: linked as v(G+1) (a name that is there: the next).
// 11. The lock must still be the lock file's name (3), else the new
//     contents are dropped: lock lost (the caller may start again).
// 12. rename over NAME; the directory is fsynced.
// 13. Shared storage: the record for G+1 is written through the locked
//     descriptor and fsynced, then vG is removed.
// 14. Close: the lock goes with the descriptor.
// In place, 9-13 are: write over NAME at 0, cut it to length, fsync, the
// record (its size) on shared storage.
//
// What a crash leaves: before 12, NAME as it was and a temporary (gone at
// step 8 after kStaleSeconds), perhaps with a v(G+1) name, which the next
// save steps over to v(G+2) and step 8 removes once passed; between
// 12 and 13, the new NAME with v(G+1), and the record still on G with vG
// alone, which sends the next holder to v(G+1) (a record that could not be
// written is the same case); after 13, a vG leftover (gone at 8). In place,
// a crash during the write tears NAME: that way is not crash-proof. The
// lock dies with the process.
//
// Invariants: only the holder of the lock renames over NAME or writes the
// record; NAME is a whole version at every moment; the generation only
// grows; no version name is ever made twice (a new record starts at a
// random generation), so no client can have it cached.
//
// One deadline: a node looks again for a cache's sake for kLookAgainMs
// (platform/shared_names) in all, counted from its first look once it
// holds the lock (steps 4-7); past it NAME is taken as it is (another
// program put it there), or "file not found". Before the lock, a lock file
// that keeps going (ESTALE, replaced: 1-3) has the same span from its
// first look again. No step has a budget inside another's. The lock itself
// is waited for up to kLockWaitSeconds.
//
// Who goes without the lock file: readers; and nodes in a directory that
// takes no new file where no lock file is (1a). A sysop's program that
// changes NAME while nodes run takes the same lock on .NAME.lock (flock(1)).
// A process that holds only NAME's lock holds up only a save in place.
//
// Nodes of the earlier release lock .NAME.lock and then NAME, read the
// record's first three fields (which keep their meaning) and open a
// version by a .NAME.v<hex> name only if it is the record's inode, size
// and has two links: the two releases keep each other out and read each
// other's versions.
//
// A file that is not shared (Locking::file_itself) is locked itself, with
// the check of 1a, and replaced by steps 5, 6, 9, 12.
//
// A file that may not be written (no write permission, or no write bit at
// all: the read-only attribute) is not opened: access denied (5), and it
// keeps its contents; chattr +i/+a give 5 with a reason() naming them.
// A replacement whose whole contents are known at the start (begin_replacement_with)
// and that the file already holds leaves it alone: same inode and times.
//
// Use per replacement:
//   AtomicFile f;
//   if (int e = f.begin_replacement(path)) ...;        // DOS error code
//   while ((n = f.read(buf, sizeof buf)) > 0) ...;
//   f.write(...); ...
//   if (int e = f.commit()) ...;
// Forgetting commit() (or an error) abandons the new contents. Results are
// DOS error codes as platform/dos_files gives them (0 success, 2 file not
// found, 3 path not found, 5 access denied, 39 disk full, ...), or one of
// kCallEnded, kLockWaitOver, kLockLost. `path` is a host path.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/own_names.h"
#include "platform/replace_way.h"
#include "platform/shared_names.h"

namespace wn::platform {

// The operating system calls of the lock and the replacement: the real ones
// by default, scripted ones in tests (what a distributed file system
// answers). Each returns as the system call does, with errno set.
struct FileCalls {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<int(int fd, int operation)> flock;
  // flock(LOCK_EX) of a lock another holds: 0 once held, else the errno;
  // EINTR as soon as `give_up` (asked every 100 ms and at a hang-up
  // signal) says so.
  std::function<int(int fd, const std::function<bool()>& give_up)> lock_waiting;
  std::function<int(int fd, struct stat* st)> fstat;
  std::function<int(const char* path, struct stat* st)> stat;
  std::function<long(int fd, char* bytes, size_t n, long long offset)> read_at;
  std::function<long(int fd, const char* bytes, size_t n)> write;
  std::function<long(int fd, const char* bytes, size_t n, long long offset)> write_at;
  std::function<int(int fd, long long length)> truncate;
  std::function<int(int fd)> flush;
  std::function<int(const char* from, const char* to)> link;
  std::function<int(const char* path)> unlink;
  std::function<int(const char* from, const char* to)> rename;
  // statfs: the directory is on a network or FUSE file system.
  std::function<bool(const char* dir)> shared;
  // Drops a descriptor's cached pages (posix_fadvise DONTNEED).
  std::function<void(int fd)> drop_cache;
  // Monotonic milliseconds, and a pause of up to `ms` that a hang-up
  // signal ends early.
  std::function<long long()> now_ms;
  std::function<void(int ms)> pause;

  static FileCalls os();
};

// Results beside the DOS codes.
constexpr int kCallEnded = 1001;     // the call ended while the lock was waited for
constexpr int kLockWaitOver = 1002;  // another process held the lock past kLockWaitSeconds
constexpr int kLockLost = 1003;      // the lock file was removed or replaced before the rename

// What begin_replacement() locks: the file itself, or (for a file that nodes share) the
// lock file beside it.
enum class Locking { file_itself, beside };

// Abandons every replacement this process holds open, so that a stop lets
// go of its locks before it sends, drains or pauses.
void abandon_all_replacements();

class AtomicFile {
 public:
  AtomicFile() : calls_(FileCalls::os()) {}
  explicit AtomicFile(const FileCalls& calls) : calls_(calls) {}
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile() { abandon(); }

  // Ends a wait for the lock as soon as it returns true.
  void set_call_over(std::function<bool()> call_over) { call_over_ = std::move(call_over); }

  // Locks `path` and prepares its replacement. A missing file is created
  // empty so that there is something to lock (existed() is then false);
  // it is removed again if the replacement is abandoned.
  int begin_replacement(const std::string& path, Locking locking = Locking::file_itself);
  // As begin_replacement(), for new contents known whole now, which it writes (an error
  // in the writing is commit()'s); only commit() or abandon() follow. When
  // the file already holds exactly these, nothing is prepared and
  // commit() only unlocks.
  int begin_replacement_with(const std::string& path, std::string_view contents);
  bool is_open() const { return fd_ >= 0; }
  bool existed() const { return existed_; }
  bool in_place() const { return in_place_; }

  // The current contents, from the start: bytes read, 0 at the end, -1 on
  // an error (error() tells which).
  long read(char* buf, size_t n);
  int rewind();

  // Appends to the new contents. An error sticks: commit() then fails.
  int write(std::string_view bytes);

  // Steps 9-14; on an error the old file stays and the new contents go.
  int commit();
  // Drops the new contents, leaves the file as it was, unlocks.
  void abandon();

  int error() const { return error_; }
  // What a sysop needs to hear of the last failure, or of the way
  // (in place: why), else empty.
  const std::string& reason() const { return reason_; }

  static constexpr long kStaleSeconds = 300;
  static constexpr int kLockWaitSeconds = 120;

 private:
  FileCalls calls_;
  std::function<bool()> call_over_;
  std::string path_;  // the file itself, links followed
  std::string temp_path_;
  int fd_ = -1;          // the file
  int lock_fd_ = -1;     // .NAME.lock
  bool direct_ = false;  // lock_fd_ reads past the page cache
  bool shared_ = false;
  int temp_fd_ = -1;
  bool existed_ = false;
  bool in_place_ = false;
  bool unchanged_ = false;
  std::string pending_;  // in place: the new contents until commit()
  std::string held_;     // shared storage: the contents, read whole
  bool holding_ = false;
  size_t held_at_ = 0;
  std::optional<LockRecord> record_;
  uint64_t generation_ = 0;  // the version opened
  std::string version_;      // its name, or empty
  struct stat lock_id_ {};
  int error_ = 0;
  std::string reason_;
  AtomicFile* next_open_ = nullptr;  // abandon_all_replacements' list
  friend void abandon_all_replacements();

  int lock(const std::string& path, Locking locking);
  int take_lock_file(const std::string& lock_path, long long start);
  void share_lock_file(int fd);
  int wait_for_lock(int fd, const std::string& shown, long long start);
  bool lock_still_named() const;
  int read_record();
  int open_newest(long long deadline);
  int open_name(long long deadline);
  bool moved_off_record() const;
  bool names_other_than_a_file();
  int lock_itself(int fd, const struct stat& st, bool created, long long deadline);
  bool outdated(const struct stat& st, bool moved_off) const;
  bool open_version(const std::string& name, bool need_record_inode);
  bool take_contents();
  int decide_way();
  int prepare();
  bool holds(std::string_view contents) const;
  int commit_in_place(bool keeps_record);
  void write_record(const struct stat& now, const std::string& version, uint64_t generation);
  void remove_leftovers();
  void unlock();
  void enlist();
  void delist();
  bool looked_past(long long deadline);
};

}  // namespace wn::platform
