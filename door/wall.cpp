/*
 * Keeps the wall for one call: reads the newest lines of the wall file into the table in the
 * door's state, then draws them for the caller. load_wall sets wall_count, and display_wall shows
 * just the slots below it, so loading comes first. Each note's "|" colours are turned into "@X"
 * codes when it is shown; the table keeps the text as read.
 */
#include "door/wall.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "common/cp437.h"
#include "door/door.h"
#include "serial/serial_port.h"
#include "session/hooks.h"
#include "terminal/output.h"
#include "util/dos_file_layer.h"
#include "util/runtime_error.h"

namespace wn {
// enter_wallnote writes to slot wall_count, so a full wall must still leave that index inside the
// table.
int wall_limit(const DoorConfig& config) {
  return std::clamp<int>(config.wall_size(), 0, AppState::kWallSlots - 1);
}

void load_wall(Door& d) {
  AppState& app = d.app;
  app.wall_count = 0;
  const int limit = wall_limit(app.config);
  // Streamed in large reads: the file may be far longer than the wall.
  // Read again whole if another node's save replaced it meanwhile.
  std::vector<std::string> newest;
  // The callback assigns the whole list, so a second reading replaces the first instead of adding
  // to it.
  const int e = dos_read_replaced_file(
      d, kWallFileName, [&](const auto& read) { newest = read_newest_wall_lines(limit, read); });
  if (e == platform::kDosFileNotFound) return;  // no wall yet: an empty one
  if (e) file_fault_exit(d, e, kWallFileName, {});
  for (std::string& line : newest)
    app.wall[static_cast<size_t>(app.wall_count++)] = std::move(line);
}

void display_wall(Door& d) {
  const OutputBatch batch(d);  // large writes on the polled path too
  const std::string name = d.app.config.bbs_name();
  if (d.host.graphics_on) {
    static const std::string lower = cp437("▄");
    static const std::string upper = cp437("▀");
    std::string bar;
    // 26 is the title row's fixed text: 6 blanks before the name and 20 characters after it. A
    // 10-character name gives a bar of 36.
    for (size_t i = 0; i < 26 + name.size(); ++i) bar += lower;
    new_line(d);
    display_text(d, "  @X0F" + bar);
    new_line(d);
    display_text(d, "  @X71      " + name);
    display_line(d, " - Wallnotes        @X08");
    bar.clear();
    for (size_t i = 0; i < 26 + name.size(); ++i) bar += upper;
    display_text(d, "  @X08" + bar);
  } else {
    static const std::string top = cp437("┌─────────────┐");
    static const std::string middle = cp437("│  WALLNOTES  │");
    static const std::string bottom = cp437("└─────────────┘");
    send_line(d, top);
    send_line(d, middle);
    send_line(d, bottom);
  }
  new_line(d);

  if (d.app.wall_count == 0) {
    display_line(d, "@X03\"@X0BThere are no wallnotes... Write one NOW!@X03\"");
    return;
  }
  for (int slot = 0; slot < d.app.wall_count; ++slot) {
    display_text(d, " @X03\"@X0B");
    // Another caller's words: colours yes, actions and internals no.
    display_caller_text(d, pipe_codes(d.app.wall[static_cast<size_t>(slot)]));
    display_line(d, "@X03\" ");
  }
}

std::string hex_pair(int n) {
  static constexpr char digits[] = "0123456789ABCDEF";
  return {digits[(n >> 4) & 15], digits[n & 15]};
}

std::string pipe_codes(std::string_view text) {
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string out;
  out.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '|' && i + 1 < text.size() && is_digit(text[i + 1])) {
      int n = text[i + 1] - '0';
      i += 2;
      // At most two digits are taken: "|123" gives 12, so "@X0C" and then a plain "3".
      if (i < text.size() && is_digit(text[i])) n = n * 10 + (text[i++] - '0');
      out += "@X" + hex_pair(n);
    } else {
      out += text[i++];
    }
  }
  // Codes lengthen the text ("|9" grows from two characters to four), so the result is what gets
  // measured.
  if (out.size() > kMaxString) out.resize(kMaxString);
  return out;
}

}  // namespace wn
