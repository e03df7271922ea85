/*
 * Walks the node status file and prints a row for a slot in use, its status byte turned into words
 * through a fixed table. When the file does not open, nothing is printed, not even the heading.
 * The name and city are fixed-width fields, trimmed before they are shown.
 */
#include "console/node_list.h"

#include <array>
#include <string>

#include "console/console_context.h"
#include "console/node_file.h"
#include "console/node_record.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "util/record_file.h"
#include "util/strings.h"

namespace wn {
namespace {

struct StatusText {
  char letter;
  std::string_view text;
};

// Searched in this order; the node panel of the caller's screens has its own.
constexpr std::array<StatusText, 13> kTexts = {{
    {' ', "No caller online"},
    {'A', "Available for Chat"},
    {'D', "Running a DOOR"},
    {'E', "Entering a Message"},
    {'G', "Group Chat"},
    {'L', "Logoff Pending"},
    {'O', "Logging Into System"},
    {'P', "Paging the Sysop"},
    {'R', "Chat Request Sent"},
    {'T', "Transfering a File"},
    {'U', "Unavailable for Chat"},
    {'X', "Drop to DOS Pending"},
    {'@', "Node going down"},
}};

}  // namespace

// A byte outside the table gives the chat text: status "12" starts with '1', so it reads as
// chatting.
std::string_view node_list_text(char status) {
  for (const auto& t : kTexts)
    if (t.letter == status) return t.text;
  return "Chatting with node";
}

void node_list(ConsoleContext& d) {
  RecordFile file;
  if (!open_node_file(d, file, node_record::kPerBuffer)) return;
  new_line(d);
  display_line(d, "Node          Status                     Caller");
  send_line(d, "----   ---------------------   -------------------------");
  std::array<uint8_t, node_record::kSize> record{};
  for (;;) {
    record_file_next(d, file, record);
    if (d.util.record_file_eof) break;
    // An unused slot is passed over before more_check is asked. A true answer skips the row but
    // not the loop, which reads on to the end and closes the file.
    if (!node_record::in_use(record) || more_check(d)) continue;
    display_text(d, "$RED$ $2$    ",
                 {.p2 = node_record::field(record, node_record::kNodeNumber, 2)});
    // Keeps the columns under the heading: 7 before the status, 21 for it, 3 blanks, then the
    // name.
    display_text(
        d,
        "$GREEN$" + pad_field(node_list_text(static_cast<char>(record[node_record::kStatus])), 21));
    std::string name = node_record::field(record, node_record::kName, node_record::kNameWidth);
    trim_right(name);
    display_text(d, "   $CYAN$$3$", {.p3 = name});
    std::string city = node_record::field(record, node_record::kCity, node_record::kCityWidth);
    trim_right(city);
    if (!city.empty() && city[0] != ' ') send_text(d, " - " + city);
    clear_to_eol(d);
    new_line(d);
  }
  record_file_close(d, file);
}

}  // namespace wn
