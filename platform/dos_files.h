#pragma once
// DOS file services on Linux files. Names are DOS names, resolved through
// dos_path. Handles are the descriptors of the open files. Every call returns
// 0 or the DOS error code of its failure:
//   2 file not found, 3 path not found, 4 too many open files,
//   5 access denied, 6 invalid handle, other codes as close as they come.
// Files are opened with shared access (deny none): several nodes share them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace wn::platform {

inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidHandle = 6;

// How a file is opened (the DOS open function's access code).
enum class DosAccess : int { read = 0, write = 1, read_write = 2 };
// Where a seek counts from (the DOS seek function's method).
enum class DosSeek : int { from_start = 0, from_current = 1, from_end = 2 };

// A directory cannot be opened (5).
int file_open(std::string_view dos_name, DosAccess access, int& handle);
// Creates the file, or empties an existing one; open for reading and writing.
int file_create(std::string_view dos_name, int& handle);
// Opens the file for appending text, creating it when missing (never
// emptying it): every write lands at the end of the file as it then is, so
// nodes appending to one file at once never overwrite each other's lines.
// A Ctrl-Z in the last 128-byte block (a DOS end of text) is cut off first,
// under an exclusive lock, so that the text goes where it was.
int file_open_append(std::string_view dos_name, int& handle);
// count: the bytes read (0 at the end of the file).
int file_read(int handle, std::span<uint8_t> buffer, size_t& count);
// count: the bytes written; a full disk writes fewer without an error, as DOS does.
int file_write(int handle, std::span<const uint8_t> data, size_t& count);
int file_seek(int handle, int32_t offset, DosSeek method, uint32_t& position);
int file_close(int handle);
int file_delete(std::string_view dos_name);
int file_rename(std::string_view from_dos_name, std::string_view to_dos_name);
// Find first with every attribute: true when anything matches the name,
// directories included. "?" and "*" in the last component are DOS wildcards.
bool find_first(std::string_view dos_mask);

// The DOS error code for an errno value.
int dos_error_from_errno(int err);

}  // namespace wn::platform
