#pragma once
// The debug capture file's state: one slice, since output writes to it and
// the report of a failing write must know it is writing.

#include "util/text_file.h"

namespace wn {

struct CaptureState {
  bool on = false;       // the file is open and every text sent goes to it
  TextFile file;         // opened from the host's capture file name
  bool writing = false;  // a write is under way: its own failure reports elsewhere
};

}  // namespace wn
