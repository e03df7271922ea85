/*
 * Opens the node status file for reading and turns the record layer's end-of-file flag, which here
 * means a failed open, into the result.
 */
#include "console/node_file.h"

#include "console/console_context.h"
#include "console/node_record.h"
#include "terminal/caller_log.h"

namespace wn {

bool open_node_file(ConsoleContext& d, RecordFile& file, uint16_t records_per_buffer) {
  const std::string& name = d.host.pcb.node_status_file;
  record_file_open(d, file, name, records_per_buffer, node_record::kSize, DosAccess::read);
  if (!d.util.record_file_eof) return true;
  // An empty name fails without a log line.
  if (!d.console.node_file_logged && !name.empty()) {
    d.console.node_file_logged = true;
    log_line(d, "Node status file unusable: $3$", false, {.p3 = name});
  }
  return false;
}

}  // namespace wn
