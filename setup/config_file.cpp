/*
 * Cuts and resolves the name before touching the disk, then hands the record's bytes to an atomic
 * file, where commit is the last step. The first step that fails ends the attempt, and its number
 * goes back to the caller, with zero for success.
 */
#include "setup/config_file.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"

namespace wn::setup {
namespace {

constexpr int kDosWriteFault = 29;
constexpr int kDosDiskFull = 39;

// A disk that fills up is the run-time write error, as the setup program
// reports it.
int as_run_time_error(int dos_error) {
  return dos_error == kDosWriteFault || dos_error == kDosDiskFull ? kWriteError : dos_error;
}

}  // namespace

int write_config_file(std::string_view dos_name, const DoorConfig& config) {
  dos_name = dos_name.substr(0, kOutputNameMax);
  if (dos_name.empty()) return platform::kDosPathNotFound;
  platform::ResolvedPath where = platform::resolve_dos_path(dos_name);
  if (where.error) return where.error;
  std::error_code ec;
  // The error_code overload keeps this test from throwing; a path that cannot be examined counts
  // as no directory and goes on to open.
  if (std::filesystem::is_directory(where.path, ec)) return platform::kDosAccessDenied;

  platform::AtomicFile file;
  if (int e = file.open(where.path)) return as_run_time_error(e);
  auto bytes = config.bytes();
  if (int e =
          file.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    return as_run_time_error(e);
  return as_run_time_error(file.commit());
}

}  // namespace wn::setup
