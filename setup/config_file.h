#pragma once
// Writing the configuration record as a file of exactly one record.

#include <cstddef>
#include <string_view>

#include "common/door_config.h"

namespace wn::setup {

// Longest output file name; a longer one is cut.
inline constexpr size_t kOutputNameMax = 79;
// The run-time error number of a write that stores fewer bytes than asked.
inline constexpr int kWriteError = 101;

// Creates (or replaces) the DOS-named file with the record as its only
// contents. The record goes to a temporary file in the same directory that
// is renamed over the name once it is whole, so a failure part way (a full
// disk) leaves any earlier file as it was. Returns 0, or the DOS error code
// of the failure (kWriteError for a short write).
int write_config_file(std::string_view dos_name, const DoorConfig& config);

}  // namespace wn::setup
