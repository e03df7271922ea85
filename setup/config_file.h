#pragma once
// The configuration record as a file of exactly one record: what a typed
// name leads to, reading a record back, and writing it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/door_config.h"

namespace wn::setup {

// Longest output file name; a longer one is cut.
inline constexpr size_t kOutputNameMax = 79;
// The run-time error number of a write that stores fewer bytes than asked.
inline constexpr int kWriteError = 101;

// What a typed name leads to, looked at before any question about the
// record, so that nothing is asked for a file that cannot or must not be
// written.
struct Target {
  std::string shown;       // the typed name and its Linux path, for messages
  std::string path;        // the Linux path; empty when the name leads nowhere
  int error = 0;           // what a write there would meet: 3 no directory, 5 denied
  std::string problem;     // why, in words, naming the file and its directory
  bool exists = false;     // a file of that name is there...
  bool is_record = false;  // ...and it is a configuration record
  std::string other_kind;  // else what the file is, in words
};
Target look_at_target(std::string_view dos_name);

// The record in a file of one record: false when the file is not one.
bool read_config_file(const std::string& path, DoorConfig& config);

// What `error` of write_config_file means for that name, in words.
std::string write_failure(std::string_view dos_name, int error);

// Creates (or replaces) the DOS-named file with the record as its only
// contents. The record goes to a temporary file in the same directory that
// is renamed over the name once it is whole, so a failure part way (a full
// disk) leaves any earlier file as it was. Returns 0, or the DOS error code
// of the failure (kWriteError for a short write).
int write_config_file(std::string_view dos_name, const DoorConfig& config);

}  // namespace wn::setup
