#pragma once
// Replacing a file that other nodes share, without ever losing or tearing it.
//
// open() takes an exclusive lock on the file (waiting while another process
// holds it), so the holder reads the contents no other node can change
// until it is done; the new contents go to a temporary file in the same
// directory, and commit() flushes it to disk and renames it over the file.
// A reader that takes no lock sees the old file or the new one, whole; a
// crash or a full disk before the rename leaves the old file as it was.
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
// 3 path not found, 5 access denied, 39 disk full, ...). `path` is a host
// path: resolve DOS names first.

#include <cstddef>
#include <string>
#include <string_view>

namespace wn::platform {

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile() { abandon(); }

  // Locks `path` and prepares its replacement. A missing file is created
  // empty so that there is something to lock (existed() is then false);
  // it is removed again if the replacement is abandoned.
  int open(const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  bool existed() const { return existed_; }

  // The current contents, from the start: bytes read, 0 at the end, -1 on
  // an error (error() tells which).
  long read(char* buf, size_t n);
  // Back to the start of the current contents.
  int rewind();

  // Appends to the new contents. An error sticks: commit() then fails.
  int write(std::string_view bytes);

  // Flushes the new contents to disk, renames them over the file (keeping
  // its permission bits), flushes the directory and unlocks. On an error
  // the old file stays and the new contents are dropped.
  int commit();
  // Drops the new contents, leaves the file as it was, unlocks.
  void abandon();

  int error() const { return error_; }

 private:
  std::string path_;
  std::string temp_path_;
  int fd_ = -1;       // the locked file
  int temp_fd_ = -1;  // its replacement
  bool existed_ = false;
  int error_ = 0;
};

}  // namespace wn::platform
