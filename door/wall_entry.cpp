#include "door/wall_entry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "door/door.h"
#include "door/wall.h"
#include "session/hooks.h"
#include "terminal/call_clock.h"
#include "terminal/caller_log.h"
#include "terminal/line_input.h"
#include "terminal/output.h"
#include "util/dos_file_layer.h"

namespace wn {
namespace {

constexpr size_t kWallnoteMax = 75;

// The entry screen's title and colour legend, sent as they are: their
// colour codes show as text, each in the colour of the sequence before it.
const std::vector<std::string>& entry_title() {
  static const std::vector<std::string> lines = {
      cp437("\x1b[19C\x1b[0;1m    ┬ ┬┌─┐┬  ┬  ┌┐┌┌─┐┌┬┐┌─┐┌─┐"),
      cp437("\x1b[20C\x1b[36m   │││├─┤│  │  │││││ │ │ ├┤ └─┐"),
      cp437("\x1b[20C\x1b[34m   └┴┘┴ ┴┴─┘┴─┘┘└┘└─┘ ┴ └─┘└─┘"),
      cp437("\x1b[20C\x1b[0;34m│\x1b[32C│"),
  };
  return lines;
}

const std::vector<std::string>& colour_legend() {
  // Each screen line is written as two literals.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  static const std::vector<std::string> lines = {
      "\x1b[3C\x1b[0;34m@X01 - Dark Blue\x1b[7C\x1b[33m@X06 - Puke Brown"
      "\x1b[7C\x1b[1;36m@X0B - Bright Cyan",
      "   \x1b[0;32m@X02 - Dark Green\x1b[6C\x1b[37m@X07 - Light Grey"
      "\x1b[7C\x1b[1;31m@X0C - Bright Red",
      "   \x1b[0;36m@X03 - Dark Cyan\x1b[7C\x1b[1;30m@X08 - Dark Grey"
      "\x1b[8C\x1b[35m@X0D - Bright Magenta",
      "   \x1b[0;31m@X04 - Dark Red\x1b[8C\x1b[1;34m@X09 - Bright Blue"
      "\x1b[6C\x1b[33m@X0E - Bright Yellow",
      "   \x1b[0;35m@X05 - Dark Magenta    \x1b[1;32m@X0A - Bright Green"
      "\x1b[5C\x1b[37m@X0F - Bright White\x1b[0m",
  };
  // NOLINTEND(bugprone-suspicious-missing-comma)
  return lines;
}

}  // namespace

bool ask_add_wallnote(Door& d) {
  new_line(d);
  display_text(d, "@X09Would you like to");
  display_text(d, " add a Wallnote? ");
  display_text(d, "@X08[@X0FNo@X08]@X07: ");
  input_command(d, 0);
  if (d.host.call_ending) return false;
  next_input_word(d);
  return !d.in.input_word.empty() && (d.in.input_word[0] == 'Y' || d.in.input_word[0] == 'y');
}

bool enter_wallnote(Door& d) {
  clear_screen(d);
  for (const std::string& line : entry_title()) send_line(d, line);
  new_line(d);
  for (const std::string& line : colour_legend()) send_line(d, line);
  new_line(d);
  display_text(d, "@X0FEnter your wallnote now. 75 characters max. ");
  send_line(d, "Use @X variables for color.");
  static const std::string ruler = [] {
    std::string r = "@X09(";
    for (int i = 0; i < 74; ++i) r += cp437("─");
    return r + "-)@X0B";
  }();
  display_line(d, ruler);
  // The 75 input positions, columns 2 to 76, lie under the ruler.
  position_cursor(d, 2, d.screen.cursor_row());

  std::string& slot = d.app.wall[static_cast<size_t>(d.app.wall_count)];
  // An input cut short by the end of the call holds no wallnote; one its
  // Enter finished is kept, though the caller has gone since.
  if (!input_line_plain(d, slot, kWallnoteMax)) slot.clear();
  new_line(d);
  new_line(d);
  if (slot.empty()) {
    display_line(d, "@X0CAborted.");
    return false;
  }
  return true;
}

void wallnote_added(Door& d) {
  // In 32 bits: a large setting must not wrap round into a loss of time.
  // A drop-file host keeps its own time account, which the door cannot credit.
  if (!d.host.from_drop_file())
    add_time_credit(d, 60 * static_cast<int32_t>(d.app.config.entry_minutes()));
  display_line(d, "@X0CYour wallnote has been added! ");
  log_line(d, "@X09Wallnote Added!", false);
  // The note as typed: the host's log must not run the caller's macros.
  log_caller_text(d, ">" + d.app.wall[static_cast<size_t>(d.app.wall_count)]);
}

bool save_wall(Door& d) {
  const std::string& added = d.app.wall[static_cast<size_t>(d.app.wall_count)];
  return dos_rewrite_file(
      d, kWallFileName, RewriteReports::every_failure,
      [&](SharedFileReader& file) -> std::optional<std::string> {
        // Under the lock: the newest lines of the file as it is now, which
        // may hold wallnotes other nodes added since this caller's wall was
        // read.
        const int limit = wall_limit(d.app.config);
        std::vector<std::string> newest = read_newest_wall_lines(
            limit, [&](char* buffer, size_t size) { return file.read(buffer, size); });
        std::string contents;
        for (const std::string& line : newest) {
          if (!line.empty()) contents += line + "\r\n";
        }
        if (!added.empty()) contents += added + "\r\n";
        return contents;
      },
      added.empty() ? "" : "Wallnote Not Saved!");
}

}  // namespace wn
