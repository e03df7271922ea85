#pragma once
// The names the door makes beside a file that nodes share, and the record
// its lock file holds: their shapes in one place (the protocol that uses
// them is platform/atomic_file.h's). A name of these exact shapes is one
// the door made; nothing else beside the file is the door's to remove.
//   .NAME.lock                the lock file
//   .NAME.t<16 hex digits>    a replacement being written
//   .NAME.v<16 hex digits>    a version's once-used second name (the
//                             earlier release: .NAME.v<inode in hex>)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wn::platform {

// ".BASE.lock" beside `path`.
std::string lock_file_of(const std::string& path);

// ".BASE.t" / ".BASE.v" and `number` in 16 hex digits.
std::string temp_name(std::string_view base, uint64_t number);
std::string version_name(std::string_view base, uint64_t generation);
// Exactly those shapes; the number they carry.
bool is_temp_name(std::string_view name, std::string_view base);
bool is_version_name(std::string_view name, std::string_view base);
uint64_t name_number(std::string_view name);
// A version name of either release (".BASE.v" and 1 to 16 hex digits).
bool is_any_version_name(std::string_view name, std::string_view base);
// A number no version or temporary was named by before, whatever lock
// file it starts under: random, below 2^60 (so its first digit is 0 and
// it is never an inode number in the earlier release's shape).
uint64_t fresh_number();

// The record at the start of the lock file, one text line:
//   "WALLNOTE-LOCK <inode> <size> <version name> <generation>\n"
// (the earlier release writes the first three fields only; "-" is no
// version). The rest of its first 4 KiB is zeros.
struct LockRecord {
  uint64_t inode = 0;
  int64_t size = 0;
  std::string version;      // ".NAME.v<hex>", of this file, or empty
  uint64_t generation = 0;  // 0: not given
};
std::optional<LockRecord> parse_lock_record(std::string_view bytes, std::string_view base);
std::string lock_record_text(const LockRecord& r);

}  // namespace wn::platform
