#pragma once
// The buffered text reader: the one text file open for reading.

#include <cstdint>
#include <string>

#include "util/text_file.h"

namespace wn {

struct TextReaderState {
  TextFile file;
  uint8_t* buffer = nullptr;     // 8704-byte DOS block while a file is open
  std::string reader_file_name;  // at most 50
  bool openfile_ok = false;
  char comment_char = '#';   // ';' once command translation has run
  std::string skipped_line;  // the text of the last line skip_line read past
};

}  // namespace wn
