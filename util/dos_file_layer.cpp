/*
 * Gives the door DOS-style file calls over the platform's functions, turning failures into error
 * codes, report lines and, in the checked calls, a stop. The open and create calls put the cleaned
 * name in current_file_name, and a failure puts its code in last_dos_error; dos_error_report reads
 * both, so they must be set before it runs. Seeks leave their result in file_position, from which
 * file sizes and record counts are worked out. Whole-file saves use no handle: they go through
 * AtomicFile, which dos_rewrite_file keeps locked from the read to the commit.
 */
#include "util/dos_file_layer.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/shared_names.h"
#include "util/dates.h"
#include "util/fatal_error.h"
#include "util/numbers.h"
#include "util/runtime_error.h"
#include "util/strings.h"
#include "util/util_context.h"

namespace wn {
namespace {

// Stands in for a lock wait that ran out, which has no DOS code of its own. retry_can_cure accepts
// it, so its report is followed by the pause.
constexpr int kDosSharingViolation = 32;

// Indexed by DosOperation, so the order must follow that enum: 6 is RSEEK for a record seek, 7 is
// LSEEK for a plain one.
constexpr const char* kOperationNames[10] = {"OPEN",  "CREAT", "CLOSE", "TIMES", "READ",
                                             "WRITE", "RSEEK", "LSEEK", "LOCK",  "UNLCK"};

// Cuts a name to 64, drops trailing blanks and control bytes, and makes it
// the current file name.
const std::string& prepare_name(UtilContext& d, std::string_view name) {
  // Cutting comes before trimming, so a blank that the cut leaves at the end is dropped as well.
  std::string n(name.substr(0, 64));
  trim_right(n);
  d.util.current_file_name = std::move(n);
  // The reference is to shared state, not a copy: the next name-based call changes what it reads.
  return d.util.current_file_name;
}

// Only handles 2 to 10 have a slot. A file opened as handle 11 is later reported under
// current_file_name, which may by then be another file's name.
void remember_handle(UtilContext& d, int handle) {
  if (handle >= 2 && handle <= 10) d.util.handle_names[handle] = d.util.current_file_name;
}

// The bytes written (0 after an error, which is reported).
size_t write_bytes(UtilContext& d, int handle, std::span<const uint8_t> data) {
  size_t written = 0;
  int err = platform::file_write(handle, data, written);
  if (err) {
    d.util.last_dos_error = static_cast<uint16_t>(err);
    dos_error_report(d, kOpWrite);
    written = 0;
  }
  // A short write without an error counts as failed too: 100 bytes written of 128 set the flag,
  // though no report was made.
  d.util.write_failed = err != 0 || written != data.size();
  return written;
}

// The file's name as a message parameter.
std::string file_param(UtilContext& d, int handle) {
  return handle_file_name(d, handle).substr(0, 128);
}

// Moves the handle to the end of the file, so the caller must seek again before reading or
// writing. Gives -1 when the seek fails.
int32_t file_size(UtilContext& d, int handle) {
  dos_seek(d, handle, 0, DosSeek::from_end);
  return d.util.file_position;
}

}  // namespace

void init_file_layer(UtilContext& d) {
  d.util.retry_count = 5;
  auto v = platform::get_env("RETRY_COUNT");
  if (!v) return;
  auto n = parse_setting_number(*v);
  // Zero keeps the default of 5, but a negative number is accepted: dos_open and dos_open_append
  // then fail without trying, and dos_read returns 0.
  if (n && *n != 0 && *n >= -32768 && *n <= 32767) d.util.retry_count = *n;
}

// Tries up to retry_count times, with the pause inside dos_error_report as the wait between
// attempts. With 5 attempts all meeting error 32, that is five reports and about 15 seconds.
// Success does not clear last_dos_error, so the code means something only after -1.
int dos_open(UtilContext& d, std::string_view name, DosAccess access) {
  if (d.util.retry_count < 1) {
    d.util.last_dos_error = platform::kDosAccessDenied;
    return -1;
  }
  for (int attempt = 1; attempt <= d.util.retry_count; ++attempt) {
    // Set again for each attempt, because the report's pause runs the before_wait hook and the
    // retry must not depend on what the shared name holds afterwards.
    const std::string& n = prepare_name(d, name);
    if (n.empty()) {
      d.util.last_dos_error = platform::kDosFileNotFound;
      return -1;
    }
    int handle = -1;
    int err = platform::file_open(n, access, handle);
    if (!err) {
      remember_handle(d, handle);
      return handle;
    }
    d.util.last_dos_error = static_cast<uint16_t>(err);
    // A missing file is an ordinary answer, so it returns before the report; last_dos_error still
    // tells the caller why.
    if (err == platform::kDosFileNotFound) return -1;
    dos_error_report(d, kOpOpen);
    if (!retry_can_cure(err)) return -1;
  }
  return -1;
}

int dos_open_append(UtilContext& d, std::string_view name) {
  if (d.util.retry_count < 1) {
    d.util.last_dos_error = platform::kDosAccessDenied;
    return -1;
  }
  for (int attempt = 1; attempt <= d.util.retry_count; ++attempt) {
    const std::string& n = prepare_name(d, name);
    int handle = -1;
    // An empty name becomes "path not found" here and is reported, whereas dos_open turns it down
    // silently as "file not found".
    int err = n.empty() ? platform::kDosPathNotFound : platform::file_open_append(n, handle);
    if (!err) {
      remember_handle(d, handle);
      return handle;
    }
    d.util.last_dos_error = static_cast<uint16_t>(err);
    dos_error_report(d, kOpOpen);
    if (!retry_can_cure(err)) return -1;
  }
  return -1;
}

// Makes one attempt, without the retry loop of dos_open. On -1 write_failed tells the two failures
// apart: it is cleared at the start and set only when the commit fails.
int dos_replace_file(UtilContext& d, std::string_view name, std::span<const uint8_t> data) {
  d.util.write_failed = false;
  const std::string& n = prepare_name(d, name);
  platform::ResolvedPath where = platform::resolve_dos_path(n);
  platform::AtomicFile file(d.file_calls);
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  // The order matters: an empty name is settled first, then a path that did not resolve, and only
  // a good path reaches the replacement.
  int err = n.empty()     ? platform::kDosPathNotFound
            : where.error ? where.error
                          : file.begin_replacement_with(where.path, bytes);
  if (err == platform::kLockWaitOver) err = kDosSharingViolation;
  if (err) {
    d.util.last_dos_error = static_cast<uint16_t>(err);
    dos_error_report(d, kOpCreate);
    return -1;
  }
  if (int e = file.commit()) {
    d.util.last_dos_error = static_cast<uint16_t>(e);
    d.util.write_failed = true;
    dos_error_report(d, kOpWrite);
    return -1;
  }
  return 0;
}

namespace {

// A failed step of dos_rewrite_file: the report naming the file, when
// wanted, the line saying what was lost, then the run-time error stop;
// `why`, the lock's own words, goes into the stop's record.
[[noreturn]] void rewrite_failed(UtilContext& d, std::string_view name, bool report, int dos_error,
                                 int operation, int runtime_code, std::string_view failed_log,
                                 std::string_view why = {}) {
  // Nothing stays locked through the report's pause and the stop.
  platform::abandon_all_replacements();
  // dos_rewrite_file never goes through prepare_name, so without this line the report would name
  // whichever file was used last.
  d.util.current_file_name = std::string(name.substr(0, 64));
  if (report) {
    d.util.last_dos_error = static_cast<uint16_t>(dos_error);
    dos_error_report(d, operation);
  }
  if (!failed_log.empty()) d.log(failed_log, false);
  // The log line opened the caller log: the stop names the file that failed.
  file_fault_exit(d, runtime_code, name, why);
}

// A lock file removed or replaced during a save: the save starts again.
constexpr int kSavesAfterALostLock = 3;

}  // namespace

// Failure never reaches the caller as a value: a negative result ends in the stop, so a rewrite
// callback need only look for 0 at the end.
long SharedFileReader::read(char* buffer, size_t size) {
  const long got = file_.read(buffer, size);
  if (got < 0)
    rewrite_failed(d_, name_, reports_ == RewriteReports::every_failure, file_.error(), kOpRead,
                   kRuntimeReadError, failed_log_);
  return got;
}

bool dos_rewrite_file(UtilContext& d, std::string_view name, RewriteReports reports,
                      const std::function<std::optional<std::string>(SharedFileReader&)>& rewrite,
                      std::string_view failed_log) {
  platform::ResolvedPath where = platform::resolve_dos_path(name);
  // Failures to resolve, open or lock are reported whatever `reports` says; the setting only
  // silences failed reads and writes.
  if (where.error) rewrite_failed(d, name, true, where.error, kOpCreate, where.error, failed_log);
  // A lost lock means another node may have changed the file, so the pass starts over with a new
  // AtomicFile and fresh contents. Passes 1 and 2 may be repeated; a loss on pass 3 is the stop.
  // `rewrite` can therefore run up to three times and must build its result anew on each run.
  for (int save = 1;; ++save) {
    platform::AtomicFile file(d.file_calls);
    file.set_call_over([&d] { return d.call_over(); });
    if (int e = file.begin_replacement(where.path, platform::Locking::beside)) {
      // The call ending during the wait is no fault: the loss is logged and false returned,
      // without a report or a stop.
      if (e == platform::kCallEnded) {
        if (!failed_log.empty()) d.log(failed_log, false);
        return false;
      }
      if (e == platform::kLockWaitOver)
        rewrite_failed(d, name, true, kDosSharingViolation, kOpLock, kDosSharingViolation,
                       failed_log, file.reason());
      rewrite_failed(d, name, true, e, kOpCreate, e, failed_log, file.reason());
    }

    // The reader refers to this pass's `file`, so the callback must not keep it after returning.
    SharedFileReader reader(d, file, name, reports, failed_log);
    std::optional<std::string> contents = rewrite(reader);
    if (!contents) return true;  // the file is left as it was, and unlocked
    file.write(*contents);       // an error in the writing is commit()'s
    const int e = file.commit();
    if (e == platform::kLockLost && save < kSavesAfterALostLock) continue;
    if (e == platform::kLockLost)
      rewrite_failed(d, name, true, platform::kDosAccessDenied, kOpLock, kRuntimeWriteError,
                     failed_log, file.reason());
    if (e)
      rewrite_failed(d, name, reports == RewriteReports::every_failure, e, kOpWrite,
                     kRuntimeWriteError, failed_log);
    return true;
  }
}

// Returns codes of two kinds: a DOS error when the open failed, the run-time read error when a
// read did. A missing file gives its code without a report and without touching last_dos_error.
int dos_read_replaced_file(UtilContext& d, std::string_view name, const ReadAll& read_all) {
  const std::string& n = prepare_name(d, name);
  const platform::ResolvedPath where = platform::resolve_dos_path(n);
  if (n.empty() || where.error == platform::kDosFileNotFound ||
      where.error == platform::kDosPathNotFound)
    return platform::kDosFileNotFound;
  int err = where.error;
  int operation = kOpOpen;
  if (!err) {
    bool opened = false;
    const int e = platform::read_replaced_file(
        where.path,
        [&](const auto& read) {
          // The callback runs only once the file is open, so this flag separates a failed open
          // from a failed read when the error is examined below.
          opened = true;
          read_all(read);
        },
        d.file_calls.read_at);
    // A link that leads nowhere (or round) reads as missing too.
    if ((e == ENOENT || e == ELOOP) && !opened) return platform::kDosFileNotFound;
    // EINVAL before the open means that the name is not a file that can be read this way, so it is
    // given as "access denied".
    if (e == EINVAL && !opened)
      err = platform::kDosAccessDenied;
    else if (e)
      err = platform::dos_error_from_errno(e), operation = opened ? kOpRead : kOpOpen;
  }
  if (!err) return 0;
  d.util.last_dos_error = static_cast<uint16_t>(err);
  dos_error_report(d, operation);
  return operation == kOpOpen ? err : kRuntimeReadError;
}

// One attempt only: an error that a retry could cure is reported and paused for, but not tried
// again.
int dos_create(UtilContext& d, std::string_view name) {
  const std::string& n = prepare_name(d, name);
  int handle = -1;
  int err = n.empty() ? platform::kDosPathNotFound : platform::file_create(n, handle);
  if (err) {
    d.util.last_dos_error = static_cast<uint16_t>(err);
    dos_error_report(d, kOpCreate);
    return -1;
  }
  remember_handle(d, handle);
  return handle;
}

// A short count is a success here, not an error; read_checked is the call that insists on a full
// buffer.
int dos_read(UtilContext& d, int handle, std::span<uint8_t> buffer) {
  for (int attempt = 1; attempt <= d.util.retry_count; ++attempt) {
    size_t count = 0;
    int err = platform::file_read(handle, buffer, count);
    if (!err) return static_cast<int>(count);
    d.util.last_dos_error = static_cast<uint16_t>(err);
    dos_error_report(d, kOpRead);
    if (!retry_can_cure(err)) return -1;
  }
  return d.util.retry_count < 1 ? 0 : -1;
}

// Gives no result: the caller learns of a failure only from write_failed, which the next write
// sets afresh.
void dos_write(UtilContext& d, int handle, std::span<const uint8_t> data) {
  write_bytes(d, handle, data);
}

void dos_seek(UtilContext& d, int handle, int32_t offset, DosSeek method) {
  uint32_t position = 0;
  int err = platform::file_seek(handle, offset, method, position);
  if (err) {
    d.util.last_dos_error = static_cast<uint16_t>(err);
    // Marks the position as unknown, so that file_size gives -1 rather than an earlier seek's
    // result.
    d.util.file_position = -1;
    dos_error_report(d, kOpSeek);
    return;
  }
  d.util.file_position = static_cast<int32_t>(position);
}

void dos_seek_record(UtilContext& d, int handle, int32_t n, uint16_t size, DosSeek method) {
  // Multiplied as unsigned, so a product too large for 32 bits wraps instead of being a signed
  // overflow. Record 3 of 128 bytes starts at 384.
  const auto offset = static_cast<int32_t>(static_cast<uint32_t>(n) * size);
  uint32_t position = 0;
  int err = platform::file_seek(handle, offset, method, position);
  if (err) {
    d.util.last_dos_error = static_cast<uint16_t>(err);
    d.util.file_position = -1;
    dos_error_report(d, kOpSeekRecord);
    return;
  }
  d.util.file_position = static_cast<int32_t>(position);
}

int32_t dos_file_position(UtilContext& d) { return d.util.file_position; }

// The name remembered for the handle stays until a later open or create gets the same number.
void dos_close(UtilContext&, int handle) { platform::file_close(handle); }

void dos_delete(UtilContext& d, std::string_view name) {
  const std::string& n = prepare_name(d, name);
  if (!n.empty()) platform::file_delete(n);
}

// Replaces current_file_name even though it only asks a question, so a later report without a name
// of its own would show this file.
bool dos_file_exists(UtilContext& d, std::string_view name) {
  const std::string& n = prepare_name(d, name);
  return !n.empty() && platform::find_first(n);
}

bool dos_file_opens(UtilContext& d, std::string_view name) {
  if (name.empty()) return false;
  const int handle = dos_open(d, name, DosAccess::read);
  if (handle == -1) return false;
  dos_close(d, handle);
  return true;
}

int dos_open_unless_missing(UtilContext& d, std::string_view name) {
  if (name.empty()) return -1;
  const int handle = dos_open(d, name, DosAccess::read);
  if (handle != -1) return handle;
  // Read at once, since dos_open leaves the reason for its -1 only in last_dos_error.
  const uint16_t err = d.util.last_dos_error;
  // A link that leads nowhere (or round) reads as missing too.
  if (err == 0 || err == platform::kDosFileNotFound || err == platform::kDosPathNotFound) return -1;
  file_fault_exit(d, err, name, {});
}

void dos_seek_text_end(UtilContext& d, int handle) {
  const int32_t size = file_size(d, handle);
  if (size <= 0) return;
  // Start of the last block that holds data. Size 300 gives 299 / 128 * 128 = 256; size 256 gives
  // 128, where plain 256 / 128 * 128 would land on the end with nothing to search.
  const int32_t block = (size - 1) / 128 * 128;
  dos_seek(d, handle, block, DosSeek::from_start);
  uint8_t buf[128];
  int n = dos_read(d, handle, buf);
  // A failed read gives -1, taken here as no bytes: no mark is found and the position goes to the
  // end.
  const uint8_t* end = buf + std::max(n, 0);
  const uint8_t* mark = std::find(static_cast<const uint8_t*>(buf), end, uint8_t{26});
  if (mark != end) {
    dos_seek(d, handle, block + static_cast<int32_t>(mark - buf), DosSeek::from_start);
  } else {
    dos_seek(d, handle, 0, DosSeek::from_end);
  }
}

// A failed create has been reported by dos_create, and the caller is not told.
void make_empty_file(UtilContext& d, std::string_view name) {
  int h = dos_create(d, name);
  if (h != -1) dos_close(d, h);
}

// Cleans both names by hand instead of through prepare_name, so current_file_name stays as it was.
// The error is stored but not reported.
int dos_rename(UtilContext& d, std::string_view from, std::string_view to) {
  std::string f(from.substr(0, 64)), t(to.substr(0, 64));
  trim_right(f);
  trim_right(t);
  int err = platform::file_rename(f, t);
  if (err) d.util.last_dos_error = static_cast<uint16_t>(err);
  return err;
}

void dos_error_report(UtilContext& d, int operation) {
  // Takes the code from shared state, so the caller must store its error first. Code 32 in an open
  // gives "DOS error [32] ... during [OPEN]", as only 2, 3 and 5 have words.
  const uint16_t code = d.util.last_dos_error;
  std::string text = code == 2   ? "FILE NOT FOUND"
                     : code == 3 ? "DIR NOT FOUND"
                     : code == 5 ? "ACCESS DENIED"
                                 : std::to_string(code);
  const char* op = operation >= 0 && operation < 10 ? kOperationNames[operation] : "";
  // A name read from a damaged host file may hold anything.
  std::string name = d.util.current_file_name;
  replace_control_chars(name);
  report_output(
      d, " DOS error [" + text.substr(0, 40) + "] on file [" + name + "] during [" + op + "]");
  // The pause gives another node time to let go; an error that no wait
  // cures costs the caller nothing more.
  if (retry_can_cure(code)) delay_msec(d, 3000);
}

// The retry loops and the report's pause share this answer, so adding a code here takes away both
// its retries and its 3 seconds.
bool retry_can_cure(int dos_error) {
  // On Linux a missing name, a missing directory or a denied access is
  // never a region another node holds: it stays as it is.
  return dos_error != platform::kDosFileNotFound && dos_error != platform::kDosPathNotFound &&
         dos_error != platform::kDosAccessDenied;
}

std::string handle_file_name(UtilContext& d, int handle) {
  if (handle >= 2 && handle <= 10 && !d.util.handle_names[handle].empty())
    return d.util.handle_names[handle];
  return d.util.current_file_name;
}

// Callers use the handle without checking it, relying on cant_open_error to stop the door.
int open_or_fail(UtilContext& d, std::string_view name, DosAccess access, uint16_t code) {
  int h = dos_open(d, name, access);
  if (h == -1) cant_open_error(d, code);
  return h;
}

void read_checked(UtilContext& d, int handle, std::span<uint8_t> buffer) {
  // Reads do not move file_position, so this is where the last seek went: for record 3 of 128
  // bytes the message shows P=384.
  const int32_t position = d.util.file_position;
  int n = dos_read(d, handle, buffer);
  if (n == static_cast<int>(buffer.size())) return;
  // N shows the bytes received; a read that failed outright is -1 and appears as 65535.
  error_exit(d, "READ FAILURE, FN=$4$ B=$5W$ N=$6W$ P=$7L$",
             {.p4 = file_param(d, handle),
              .p5w = static_cast<uint16_t>(buffer.size()),
              .p6w = static_cast<uint16_t>(n),
              .p7l = position});
}

void write_checked(UtilContext& d, int handle, std::span<const uint8_t> data) {
  size_t written = write_bytes(d, handle, data);
  if (!d.util.write_failed) return;
  // AX is the count written and CX the count asked for: a write cut short at 100 of 128 shows 100
  // and 128, and one that met an error shows 0.
  error_exit(d, "WRITE FAILURE, FN=$4$ AX=$5W$ CX=$6W$",
             {.p4 = file_param(d, handle),
              .p5w = static_cast<uint16_t>(written),
              .p6w = static_cast<uint16_t>(data.size())});
}

namespace {

// Opens the record file, checks n against its records, and seeks to record n.
int open_record(UtilContext& d, std::string_view name, uint16_t n, size_t size, bool write) {
  int h =
      open_or_fail(d, name, write ? DosAccess::read_write : DosAccess::read, write ? 9998 : 9999);
  // This leaves the handle at the end of the file, so the seek to the record below is needed even
  // for record 0.
  const int32_t bytes = file_size(d, h);
  // Only whole records count: 300 bytes of 128-byte records make 2. A size of 0 would divide by
  // zero, and it counts as no records, as does a failed seek.
  const int32_t records =
      size == 0 || bytes < 0 ? 0 : static_cast<int32_t>(bytes / static_cast<int64_t>(size));
  // n equal to the count passes, which is what lets a write append: with 2 records, n = 2 seeks to
  // 256. A read there gets no full record and stops in read_checked.
  if (n > records) {
    // The name is taken and the file closed before the stop, because error_exit does not come back
    // here.
    std::string file = file_param(d, h);
    dos_close(d, h);
    error_exit(d,
               write ? "ATTEMPTED WRITE BEYOND EOF, FN=$4$ N=$5W$ EOF=$6W$"
                     : "ATTEMPTED READ BEYOND EOF, FN=$4$ N=$5W$ EOF=$6W$",
               {.p4 = std::move(file), .p5w = n, .p6w = static_cast<uint16_t>(records)});
  }
  dos_seek_record(d, h, n, static_cast<uint16_t>(size), DosSeek::from_start);
  return h;
}

}  // namespace

// Opens and closes the file for each record, so no handle or position carries over between calls.
void read_record_at(UtilContext& d, std::string_view name, uint16_t n, std::span<uint8_t> record) {
  int h = open_record(d, name, n, record.size(), false);
  read_checked(d, h, record);
  dos_close(d, h);
}

// The file must exist already, even for appending record 0: the open does not create it, and a
// missing file is the stop.
void write_record_at(UtilContext& d, std::string_view name, uint16_t n,
                     std::span<const uint8_t> record) {
  int h = open_record(d, name, n, record.size(), true);
  write_checked(d, h, record);
  dos_close(d, h);
}

}  // namespace wn
