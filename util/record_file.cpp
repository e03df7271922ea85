#include "util/record_file.h"

#include <algorithm>
#include <cstring>

#include "util/util_context.h"
#include "util/dos_file_layer.h"
#include "util/memory_blocks.h"

namespace wn {

void record_file_open(UtilContext& d, RecordFile& f, std::string_view name,
                      uint16_t records_per_buffer, uint16_t record_size, int mode) {
  f.name = std::string(name.substr(0, 64));
  f.handle = dos_open(d, f.name, mode);
  f.record_size = record_size;
  // A record size of 0 gets no buffer: there is nothing to hand out.
  const uint16_t cap = record_size == 0 ? uint16_t{0} : static_cast<uint16_t>(65024 / record_size);
  f.records_per_buffer = std::min(records_per_buffer, cap);
  f.buffer_size = static_cast<uint16_t>(f.records_per_buffer * record_size);
  f.first_record = f.next_index = f.records_held = 0;
  f.buffer = nullptr;
  if (f.handle == -1) {
    d.util.record_file_eof = true;
    return;
  }
  d.util.record_file_eof = false;
  dos_getmem(d, f.buffer, f.buffer_size);
}

void record_file_next(UtilContext& d, RecordFile& f, std::span<uint8_t> dest) {
  if (!f.buffer || f.handle == -1 || f.record_size == 0) {
    d.util.record_file_eof = true;
    return;
  }
  if (f.next_index >= f.records_held) {
    f.first_record = static_cast<uint16_t>(f.first_record + f.records_held);
    f.next_index = 0;
    int n = dos_read(d, f.handle, {f.buffer, f.buffer_size});
    f.records_held = static_cast<uint16_t>(std::max(n, 0) / f.record_size);
    if (f.records_held == 0) {
      d.util.record_file_eof = true;
      return;
    }
  }
  const size_t at = static_cast<size_t>(f.next_index) * f.record_size;
  if (!dest.empty()) std::memcpy(dest.data(), f.buffer + at, std::min<size_t>(dest.size(), f.record_size));
  ++f.next_index;
  d.util.record_file_eof = false;
}

uint16_t record_file_position(const RecordFile& f) {
  return static_cast<uint16_t>(f.first_record + f.next_index);
}

void record_file_close(UtilContext& d, RecordFile& f) {
  if (!f.buffer) return;
  if (f.handle != -1) {
    const uint32_t offset = static_cast<uint32_t>(record_file_position(f)) * f.record_size;
    dos_seek(d, f.handle, static_cast<int32_t>(offset), 0);
    dos_close(d, f.handle);
    f.handle = -1;
  }
  dos_freemem(d, f.buffer);
}

}  // namespace wn
