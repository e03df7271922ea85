#include "door/node_panel.h"

#include <array>
#include <string>
#include <string_view>

#include "common/byte_fields.h"
#include "common/cp437.h"
#include "console/node_file.h"
#include "door/door.h"
#include "door/proper_case.h"
#include "host/door_file.h"
#include "serial/serial_port.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "util/record_file.h"
#include "util/strings.h"

namespace wn {
namespace {

// A record of the host's node status file; record n describes node n.
constexpr size_t kStatus = 0;      // status letter
constexpr size_t kNodeNumber = 2;  // two characters; a blank first: slot not in use
constexpr size_t kName = 4;        // 25 characters
constexpr size_t kCity = 29;       // 24 characters
constexpr size_t kNameWidth = 25;
constexpr size_t kCityWidth = 24;
// The city field closes the record: 29 + 24 = 53. A changed offset or width has to keep to this
// size, or the reads no longer line up with the host's records.
constexpr uint16_t kRecordSize = 53;
constexpr uint16_t kRecordsPerBuffer = 20;

}  // namespace

// Only these exact letters match; a lower-case letter or a zero byte gets the default text. The
// longest text has 20 characters, so the 21-column field in node_status_panel shows each one whole
// with at least one blank after it.
std::string_view node_status_text(char status) {
  switch (status) {
    case ' ': return "Waiting for Caller";
    case 'A': return "Available for Chat";
    case 'D': return "Running a Door";
    case 'L': return "Auto Logoff Pending";
    case 'R': return "Chat Request Sent";
    case 'U': return "Not Available for Ch";
    case 'T': return "Transferring a File";
    case 'E': return "Entering a Message";
    case 'G': return "Chatting with Group";
    case 'X': return "Drop to Dos Pending";
    default: return "Logging Onto System";
  }
}

void sysop_presence(Door& d) {
  static const std::string lower = cp437("▄");
  static const std::string upper = cp437("▀");
  auto blocks = [](const std::string& block, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += block;
    return s;
  };
  const bool home = d.host.door_file.flag_is_minus_one(DoorFile::kPageBell);
  const std::string text = home ? d.app.config.sysop_home_text() : d.app.config.sysop_away_text();

  // The bar is the text plus three blanks on either side, hence six blocks more than the text has
  // characters: a text of 10 gets 16 blocks above and below. Changing the blanks in the middle
  // line means changing both sixes.
  display_text(d, " @X0F" + blocks(lower, 6));
  display_text(d, blocks(lower, text.size()));
  new_line(d);
  display_text(d, " @X71   " + text);
  display_line(d, "   @X08");
  display_text(d, " @X08" + blocks(upper, 6));
  display_text(d, blocks(upper, text.size()));
  // After the home text the next output goes on on the lower bar's line.
  if (!home) new_line(d);
}

void node_status_panel(Door& d) {
  RecordFile file;
  // Only read: a node status file the door may not write still shows.
  if (!open_node_file(d, file, kRecordsPerBuffer)) return;
  const OutputBatch batch(d);  // large writes on the polled path too

  static const std::string rule = [] {
    std::string s = "@X08 ";
    for (int i = 0; i < 65; ++i) s += cp437("─");
    return s;
  }();
  display_text(d, "$NONSTOP$");
  new_line(d);
  display_line(d, " ");
  display_line(d, "@X0F Cu@X07rre@X08nt @X0FN@X07od@X08e @X0FSt@X07at@X08us");
  display_line(d, rule);

  std::array<uint8_t, kRecordSize> record{};
  for (;;) {
    record_file_next(d, file, record);
    if (d.util.record_file_eof) break;
    if (record[kNodeNumber] == ' ') continue;
    // Stopped by the caller: the rest of the file is read but not shown.
    if (more_check(d)) continue;
    const char status = static_cast<char>(record[kStatus]);
    display_text(d, " @X08[@X0F Node " + get_text(record, kNodeNumber, 2) + "@X08]@X03");
    send_spaces(d, 1);
    display_text(d, pad_field(node_status_text(status), 21));
    send_spaces(d, 1);
    display_text(d, "@X09");
    proper_case(d, get_text(record, kName, kNameWidth), kNameWidth, name_separators);
    if (status != ' ') display_text(d, " - ");
    proper_case(d, get_text(record, kCity, kCityWidth), kCityWidth, city_separators);
    clear_to_eol(d);
    new_line(d);
  }
  new_line(d);
  record_file_close(d, file);
}

}  // namespace wn
