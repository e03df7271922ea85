#include "door/stat_screens.h"

#include <string>
#include <vector>

#include "door/door.h"
#include "door/stat_designs.h"
#include "serial/serial_port.h"
#include "terminal/keys.h"
#include "terminal/line_input.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "util/dates.h"

namespace wn {
namespace {

// The caller's cursor only; the local cursor is placed separately.
void position_remote_cursor(Door& d, int row, int column) {
  send_remote(d, "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "f");
}

bool output_stopped(Door& d) { return more_check(d) || d.host.call_ending; }

// The rows a picture fills on the caller's screen: all but the bottom row
// of 80x24, so that nothing scrolls on a screen of 24 rows or more.
constexpr size_t kArtRows = 23;

// A picture taller than that scrolls, and where its last lines come to rest
// would depend on the caller's screen height. Each of those lines is placed
// by row on the caller's screen, as 80x24 shows it, its row cleared first;
// then the row below, which holds the scroll's remains on a taller screen.
// The local screen scrolls as ever.
void show_artwork(Door& d, const std::vector<std::string>& art) {
  const size_t first_placed = art.size() > kArtRows ? art.size() - kArtRows : art.size();
  for (size_t i = 0; i < art.size(); ++i) {
    if (i >= first_placed)
      send_remote(d, "\x1b[" + std::to_string(i - first_placed + 1) + ";1H\x1b[K");
    display_line(d, art[i]);
  }
  if (first_placed < art.size()) send_remote(d, "\x1b[K");
}

void place_values(Door& d, const StatDesign& design) {
  if (design.opening_blank) {
    position_cursor(d, 4, 3);
    place_local_cursor(d.screen, 54, 4);
    send_remote(d, " ");
  }
  for (const StatField& f : design.fields) {
    position_remote_cursor(d, f.row, f.column);
    place_local_cursor(d.screen, f.column, f.local_row());
    display_text(d, f.text);
  }
  place_local_cursor(d.screen, 1, 22);
  position_remote_cursor(d, 23, 1);
}

}  // namespace

void stats_prompt(Door& d) {
  if (d.host.call_ending) return;
  display_text(d, "@X0BPress @X09[@X0DReturn@X09]@X0B to Continue or, @X09[@X0DA@X09]@X0B");
  display_text(d, " to advance past stats@X04: ");
  input_command(d, 0);
  if (d.host.call_ending) return;
  next_input_word(d);
  bool skip = !d.in.input_word.empty() && d.in.input_word[0] == 'A';
  if (!skip) show_stat_screen(d);
  // A host that names no conference gets no line about joining one.
  if (!d.host.lacks(Fact::conference))
    display_line(d, "@X09Conference [@X08" + d.host.conference.name() + "@X09] has been joined.");
  // The line settles; a key typed ahead meanwhile waits for the next prompt.
  delay_msec(d, skip ? 300 : 110);
}

void show_stat_screen(Door& d) {
  if (!d.host.graphics_on) return;
  const OutputBatch batch(d);  // large writes on the polled path too
  clear_screen(d);
  if (d.host.call_ending) return;
  display_text(d, "$NONSTOP$");
  clear_screen(d);
  if (const StatDesign* design = stat_design(d.app.config.stats_design())) {
    show_artwork(d, design->artwork);
    if (design->check_after_artwork && output_stopped(d)) return;
    place_values(d, *design);
  }
  if (output_stopped(d)) return;
  display_text(d, "@X0BPress @X09[@X0DEnter@X09]@X04:");
  input_command(d, 0);
  d.in.command_buffer.clear();
  new_line(d);
}

}  // namespace wn
