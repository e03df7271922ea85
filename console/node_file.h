#pragma once
// The host's node status file, opened for the readers of the console and
// the door (the node list, the chat-request watch, the node panel). It is
// only read. A file the door cannot open costs the caller nothing: the
// reader goes without it, and the caller log says so once a call.

#include <cstdint>

#include "util/record_file.h"

namespace wn {

struct ConsoleContext;

// False (and the file closed) when the node status file does not open.
bool open_node_file(ConsoleContext& d, RecordFile& file, uint16_t records_per_buffer);

}  // namespace wn
