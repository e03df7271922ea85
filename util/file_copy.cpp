// The file copy and move of the logoff's event run (and of anything else
// that moves a host file): through the DOS file layer, in one buffer of at
// most 32 KiB, never leaving a cut-short copy behind.

#include <algorithm>
#include <array>
#include <string>

#include "util/dos_file_layer.h"
#include "util/file_copy.h"
#include "util/memory_blocks.h"
#include "util/util_context.h"

namespace wn {
namespace {

constexpr size_t kMaxName = 65;
constexpr int32_t kMaxBuffer = 32768;
constexpr int32_t kMemoryReserve = 2048;

// The copy itself; true when every byte reached the destination.
bool copy_whole(UtilContext& d, const std::string& source, const std::string& destination) {
  std::string from = source.substr(0, kMaxName);
  std::string to = destination.substr(0, kMaxName);
  int in = dos_open(d, from, DosAccess::read);
  if (in < 0) return false;
  int out = dos_create(d, to);
  if (out < 0) {
    dos_close(d, in);
    return false;
  }
  int32_t size = std::min<int32_t>(
      kMaxBuffer, static_cast<int32_t>(dos_largest_block(d.memory)) - kMemoryReserve);
  if (size <= 0) {
    d.log("Can't allocate COPY_FILE buffer!", true);
    dos_close(d, in);
    dos_close(d, out);
    return false;
  }
  uint8_t* buffer = nullptr;
  dos_getmem(d, buffer, static_cast<uint16_t>(size));
  bool short_write = false;
  for (;;) {
    int n = dos_read(d, in, std::span<uint8_t>(buffer, static_cast<size_t>(size)));
    if (n < 0) n = 0;
    d.util.write_failed = false;
    dos_write(d, out, std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
    short_write = d.util.write_failed;
    if (short_write || n != size) break;
  }
  dos_freemem(d.memory, buffer);
  dos_close(d, in);
  dos_close(d, out);
  if (short_write) {
    // The disk is full: a cut-short copy is worse than none.
    dos_delete(d, to);
    d.log("Sorry, no disk space for " + to, true);
  }
  return !short_write;
}

}  // namespace

void copy_file(UtilContext& d, const std::string& source, const std::string& destination) {
  copy_whole(d, source, destination);
}

void move_file(UtilContext& d, const std::string& source, const std::string& destination) {
  if (dos_rename(d, source, destination) != 0) {
    // The source goes only once its copy is whole: a full disk must not
    // lose the file.
    if (copy_whole(d, source, destination)) dos_delete(d, source);
    return;
  }
  // Give the moved file the current date: write its first byte back.
  int f = dos_open(d, destination, DosAccess::read_write);
  if (f < 0) return;
  std::array<uint8_t, 1> first{};
  if (dos_read(d, f, first) == 1) {
    dos_seek(d, f, 0, DosSeek::from_start);
    dos_write(d, f, first);
  }
  dos_close(d, f);
}

}  // namespace wn
