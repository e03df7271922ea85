#pragma once
// A scan of a file of fixed-size records, one record at a time out of a
// buffer of several. Underneath, the file is read in large blocks, so a
// scan costs one system call per 64 KB rather than one per buffer. The shared flag
// d.util.record_file_eof says, after each open and next, whether there was
// nothing (no file, or no further record).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/dos_file_layer.h"

namespace wn {

struct UtilContext;

struct RecordFile {
  std::string name;  // at most 64
  int handle = -1;
  uint16_t records_per_buffer = 0;
  uint16_t record_size = 0;
  uint16_t buffer_size = 0;
  uint8_t* buffer = nullptr;  // a DOS memory block
  uint16_t first_record = 0;
  uint16_t next_index = 0;
  uint16_t records_held = 0;

  // The blocks read from the file that fill the buffer.
  std::vector<uint8_t> block;
  size_t block_at = 0;     // next byte to hand to the buffer
  size_t block_end = 0;    // bytes the last read gave
  bool file_done = false;  // a read gave nothing (end of file or failure)
};

// Records per buffer are capped at 65024 / record size.
void record_file_open(UtilContext& d, RecordFile& f, std::string_view name,
                      uint16_t records_per_buffer, uint16_t record_size,
                      DosAccess mode = DosAccess::read_write);
// Copies the next record to dest (at least record_size bytes); at the end
// leaves dest alone. A partial record at the end of the file is never given.
void record_file_next(UtilContext& d, RecordFile& f, std::span<uint8_t> dest);
// The number of the record the next call hands out.
uint16_t record_file_position(const RecordFile& f);
// Puts the file position at the next record, closes, frees the buffer.
void record_file_close(UtilContext& d, RecordFile& f);

}  // namespace wn
