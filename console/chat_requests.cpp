/*
 * Polls the node status file for a record whose status is this node's number and puts the request
 * on the caller's screen. The flags and the clock are tested first, so the file is opened only
 * when a look is due. The scan ends at the first match, which also switches the watch off.
 */
#include "console/chat_requests.h"

#include <array>
#include <string>

#include "console/console_context.h"
#include "console/display_file.h"
#include "console/node_file.h"
#include "console/node_record.h"
#include "terminal/output.h"
#include "util/dates.h"
#include "util/numbers.h"
#include "util/record_file.h"
#include "util/strings.h"

namespace wn {
namespace {

constexpr int32_t kSecondsPerDay = 86400;

}  // namespace

void watch_chat_requests(ConsoleContext& d) {
  auto& c = d.console;
  if (!d.host.pcb.multi_node || !c.chat_watch) return;
  int32_t now = seconds_since_midnight(d.clock);
  // Past midnight the clock is below the stored time, so a day is added: last look 86390, interval
  // 30, clock 20 gives 86420, just due, and 20 is stored.
  if (now < c.last_request_check) now += kSecondsPerDay;
  if (now < c.last_request_check + d.host.pcb.chat_check_seconds) return;
  c.last_request_check = now % kSecondsPerDay;

  RecordFile file;
  if (!open_node_file(d, file, node_record::kPerBuffer)) return;
  const int16_t mine = text_to_int(d.host.pcb.node_text);
  std::array<uint8_t, node_record::kSize> record{};
  for (;;) {
    record_file_next(d, file, record);
    if (d.util.record_file_eof) break;
    if (!node_record::in_use(record)) continue;
    if (text_to_int(node_record::field(record, node_record::kStatus, 2)) != mine) continue;
    std::string name = node_record::field(record, node_record::kName, node_record::kNameWidth);
    trim_right(name);
    // The node shown is the record's position, not its number field.
    const uint16_t node = record_file_position(file);
    erase_input_line(d, 0);
    display_text(d, "$RED$($3$) on node ($5W$) wants to CHAT with you!", {.p3 = name, .p5w = node});
    beep(d);
    new_line(d);
    show_named_file(d, "PROREQ");
    c.chat_watch = false;
    d.out.key_stash.clear();
    d.out.line_count = kLineAborted;
    break;
  }
  record_file_close(d, file);
}

}  // namespace wn
