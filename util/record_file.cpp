/*
 * Records pass through two stages: dos_read fills f.block, fill_buffer copies from it into the DOS
 * memory buffer, and record_file_next copies single records out of that. The file's own position
 * therefore runs ahead of the records given, until record_file_close moves it back. Opening resets
 * the whole state; a failed open leaves the buffer null, which the next and close calls test for.
 */
#include "util/record_file.h"

#include <algorithm>
#include <cstring>

#include "util/dos_file_layer.h"
#include "util/memory_blocks.h"
#include "util/util_context.h"

namespace wn {
namespace {

constexpr size_t kReadBlock = 64 * 1024;

// Fills the buffer with up to buffer_size bytes from the blocks, reading
// the next block when one is used up; the bytes it placed.
size_t fill_buffer(UtilContext& d, RecordFile& f) {
  size_t filled = 0;
  while (filled < f.buffer_size) {
    if (f.block_at == f.block_end) {
      if (f.file_done) break;
      // A read that fails counts as the end of the file.
      const int n = dos_read(d, f.handle, f.block);
      f.block_at = 0;
      f.block_end = static_cast<size_t>(std::max(n, 0));
      if (n <= 0) {
        f.file_done = true;
        break;
      }
    }
    // A record can straddle two blocks and is then put together in two passes: with 100-byte
    // records, a full block holds 655 and the first 36 bytes of another.
    const size_t take = std::min<size_t>(f.buffer_size - filled, f.block_end - f.block_at);
    std::memcpy(f.buffer + filled, f.block.data() + f.block_at, take);
    f.block_at += take;
    filled += take;
  }
  return filled;
}

}  // namespace

void record_file_open(UtilContext& d, RecordFile& f, std::string_view name,
                      uint16_t records_per_buffer, uint16_t record_size, DosAccess mode) {
  f.name = std::string(name.substr(0, 64));
  f.handle = dos_open(d, f.name, mode);
  f.record_size = record_size;
  // A record size of 0 gets no buffer: there is nothing to hand out.
  const uint16_t cap = record_size == 0 ? uint16_t{0} : static_cast<uint16_t>(65024 / record_size);
  f.records_per_buffer = std::min(records_per_buffer, cap);
  // The cap keeps this product within 16 bits: 128-byte records allow at most 508, or 65024 bytes.
  f.buffer_size = static_cast<uint16_t>(f.records_per_buffer * record_size);
  f.first_record = f.next_index = f.records_held = 0;
  f.buffer = nullptr;
  f.block.clear();
  f.block_at = f.block_end = 0;
  f.file_done = false;
  if (f.handle == -1) {
    d.util.record_file_eof = true;
    return;
  }
  d.util.record_file_eof = false;
  dos_getmem(d, f.buffer, f.buffer_size);
  f.block.resize(kReadBlock);
}

void record_file_next(UtilContext& d, RecordFile& f, std::span<uint8_t> dest) {
  if (!f.buffer || f.handle == -1 || f.record_size == 0) {
    d.util.record_file_eof = true;
    return;
  }
  if (f.next_index >= f.records_held) {
    // The spent buffer's records join the base before the refill. At the end of the file
    // records_held stays 0, so repeated calls do not move the position.
    f.first_record = static_cast<uint16_t>(f.first_record + f.records_held);
    f.next_index = 0;
    f.records_held = static_cast<uint16_t>(fill_buffer(d, f) / f.record_size);
    if (f.records_held == 0) {
      d.util.record_file_eof = true;
      return;
    }
  }
  const size_t at = static_cast<size_t>(f.next_index) * f.record_size;
  if (!dest.empty())
    std::memcpy(dest.data(), f.buffer + at, std::min<size_t>(dest.size(), f.record_size));
  ++f.next_index;
  d.util.record_file_eof = false;
}

uint16_t record_file_position(const RecordFile& f) {
  return static_cast<uint16_t>(f.first_record + f.next_index);
}

void record_file_close(UtilContext& d, RecordFile& f) {
  if (!f.buffer) return;
  if (f.handle != -1) {
    // Undoes the reading ahead: after three 100-byte records the offset is 300. The product is
    // taken in 32 bits because it can pass 65535.
    const uint32_t offset = static_cast<uint32_t>(record_file_position(f)) * f.record_size;
    dos_seek(d, f.handle, static_cast<int32_t>(offset), DosSeek::from_start);
    dos_close(d, f.handle);
    f.handle = -1;
  }
  dos_freemem(d.memory, f.buffer);
  f.block = {};
}

}  // namespace wn
