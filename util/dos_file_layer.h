#pragma once
// The door's DOS file layer: files shared with the host and the other nodes,
// operations retried that another node may be blocking, and a one-line report
// on the local screen (or the capture file) of every DOS error not expected,
// followed by a 3-second pause so the sysop can read it. Failures are results
// (-1, or write_failed); only the checked operations stop the door.
//
// Names are cut to 64 characters, then trailing bytes of code 32 or less are
// removed; the name of the last name-based operation is current_file_name.
// Handles are ints; -1 means no file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace wn::platform {
class AtomicFile;
}

namespace wn {

using platform::DosAccess;
using platform::DosSeek;

struct UtilContext;

// Operation numbers of the reports.
enum DosOperation : int {
  kOpOpen = 0,
  kOpCreate = 1,
  kOpClose = 2,
  kOpTimes = 3,
  kOpRead = 4,
  kOpWrite = 5,
  kOpSeekRecord = 6,
  kOpSeek = 7,
  kOpLock = 8,
  kOpUnlock = 9,
};

// Reads RETRY_COUNT (decimal; unset, empty, 0 or not a number gives 5).
// Called once at program start.
void init_file_layer(UtilContext& d);

// A file that does not exist gives -1 without a report; an error no retry
// can cure (a missing directory, access denied) is reported once; other
// errors are reported and retried up to retry_count times.
int dos_open(UtilContext& d, std::string_view name, DosAccess access);
int dos_create(UtilContext& d, std::string_view name);
// Opens a text file for appending (created when missing, never emptied),
// reported and retried as dos_open; every write goes to the end of the file
// as it is then, and a trailing Ctrl-Z is written over.
int dos_open_append(UtilContext& d, std::string_view name);
// Bytes read, or -1; retried while a retry can cure the error. With
// retry_count below 1, 0 without reading.
int dos_read(UtilContext& d, int handle, std::span<uint8_t> buffer);
// Sets write_failed when fewer bytes than asked were written.
void dos_write(UtilContext& d, int handle, std::span<const uint8_t> data);
void dos_seek(UtilContext& d, int handle, int32_t offset, DosSeek method);
// Seeks to n * size (a 32-bit product).
void dos_seek_record(UtilContext& d, int handle, int32_t n, uint16_t size, DosSeek method);
int32_t dos_file_position(UtilContext& d);  // the position the last seek returned
void dos_close(UtilContext& d, int handle);
void dos_delete(UtilContext& d, std::string_view name);
// Find-first: anything matches, a directory or a file the door may not
// read included.
bool dos_file_exists(UtilContext& d, std::string_view name);
// The name is not empty and the file opens for reading (opened and closed
// at once, reported as dos_open): a directory or an unreadable file does not.
bool dos_file_opens(UtilContext& d, std::string_view name);
// dos_open for reading, for a file the door cannot do without once it is
// there: the handle, -1 when it is missing, and a file that is there but
// does not open (a directory, a FIFO, a device, one the door's user may not
// read) is the run-time error stop naming it. One open serves the check and
// the read.
int dos_open_unless_missing(UtilContext& d, std::string_view name);
// Positions the file for appending text: at the first Ctrl-Z of its last
// 128-byte block, or at the end when there is none.
void dos_seek_text_end(UtilContext& d, int handle);
void make_empty_file(UtilContext& d, std::string_view name);
// Replaces the file whole with `data` (platform/atomic_file: a temporary
// file renamed over it, or a rewrite in place under its lock where the
// directory takes no new files), so a reader finds the old contents or the
// new, never an empty file; a file that already holds `data` is left as it
// is. 0, or -1 after the report: write_failed set when the writing failed,
// else the file could not be opened or created.
int dos_replace_file(UtilContext& d, std::string_view name, std::span<const uint8_t> data);

// Which failures of dos_rewrite_file are reported before the stop: every
// one, or only a file that cannot be opened (the whole-record files, the
// caller list and the bulletin, say nothing of a failed read or write).
enum class RewriteReports { every_failure, opening_only };

// The current contents of a file that dos_rewrite_file holds locked.
class SharedFileReader {
 public:
  // From the start: bytes read, 0 at the end. A read that fails is the
  // run-time read error stop.
  long read(char* buffer, size_t size);

 private:
  friend bool dos_rewrite_file(UtilContext&, std::string_view, RewriteReports,
                               const std::function<std::optional<std::string>(SharedFileReader&)>&,
                               std::string_view);
  SharedFileReader(UtilContext& d, platform::AtomicFile& file, std::string_view name,
                   RewriteReports reports, std::string_view failed_log)
      : d_(d), file_(file), name_(name), reports_(reports), failed_log_(failed_log) {}
  UtilContext& d_;
  platform::AtomicFile& file_;
  std::string_view name_;
  RewriteReports reports_;
  std::string_view failed_log_;
};

// Reads a file that other nodes share, then replaces it whole, holding its
// exclusive lock from the read to the replacement, so that what another
// node saved meanwhile is read and kept. `rewrite` reads the contents it
// needs and gives the new ones, or nullopt to leave the file as it is. A
// missing file is created empty to hold the lock (and removed again if it
// is left). The replacement is dos_replace_file's: a reader finds the old
// contents or the new, whole.
//
// The name is taken whole, as the plain file operations take it; a report
// names its first 64 characters. Every failure is the run-time error stop:
// a file that cannot be opened or locked after a report during CREAT, with
// its DOS error code; a failed read with 100 and a failed replacement with
// 101, reported during READ and WRITE when every failure is. A failed_log
// line, when given, goes to the caller log after the report and before the
// stop, saying what was not saved.
//
// A wait for the lock ends when the call does (UtilContext::call_over): the
// failed_log line, and false, with the file as it was. After the lock's
// limit (platform/atomic_file) it is the stop, DOS error 32 during LOCK,
// naming the file and the process that holds it. True once done.
bool dos_rewrite_file(UtilContext& d, std::string_view name, RewriteReports reports,
                      const std::function<std::optional<std::string>(SharedFileReader&)>& rewrite,
                      std::string_view failed_log = {});

// Reads a file that other nodes replace whole (the wall, the caller list):
// `read_all` is given a read function (bytes read, 0 at the end, -1 on an
// error) and runs again from the start while the file turns out replaced
// under it (platform::read_replaced_file), within the one deadline. 0; 2
// for a file that is not there (a link to nowhere, or round); the DOS code of one that did not
// open, reported during OPEN (a directory, FIFO, device or socket at the name is 5); 100 for a read
// that failed, reported during READ.
using ReadAll = std::function<void(const std::function<long(char*, size_t)>&)>;
int dos_read_replaced_file(UtilContext& d, std::string_view name, const ReadAll& read_all);

// Renames a file (the operating system's rename; no report). 0 or the DOS
// error code.
int dos_rename(UtilContext& d, std::string_view from, std::string_view to);

// Writes " DOS error [...] on file [...] during [...]" for the last DOS error
// and pauses 3 seconds when a retry can cure it.
void dos_error_report(UtilContext& d, int operation);

// False for the errors that stay whatever the wait (2 file not found, 3 path
// not found, 5 access denied: ENOENT, ENOTDIR, ELOOP, EACCES, EPERM, EROFS);
// true for those another node or the system may end (32 sharing violation,
// 4 too many open files, ...).
bool retry_can_cure(int dos_error);

// The name a handle was opened with (handles 2..10), else current_file_name.
std::string handle_file_name(UtilContext& d, int handle);

// Checked access: a failure is a fatal stop.
int open_or_fail(UtilContext& d, std::string_view name, DosAccess access, uint16_t code);
void read_checked(UtilContext& d, int handle, std::span<uint8_t> buffer);
void write_checked(UtilContext& d, int handle, std::span<const uint8_t> data);
// Record n (from 0) of a file of records of record.size() bytes.
void read_record_at(UtilContext& d, std::string_view name, uint16_t n, std::span<uint8_t> record);
// n equal to the number of records appends one.
void write_record_at(UtilContext& d, std::string_view name, uint16_t n,
                     std::span<const uint8_t> record);

}  // namespace wn
