/*
 * Puts questions to the caller and decides when a long output must pause. The prompts build on
 * show_prompt, then read the answer through input_command, and line_count ties them to the paging.
 * prompt_command sets it back to 1, page_full compares it with the caller's page length, and
 * more_check stores the caller's answer in it as a non-stop or stopped value.
 */
#include "terminal/prompts.h"

#include <string>

#include "terminal/call_clock.h"
#include "terminal/line_input.h"
#include "terminal/output.h"
#include "terminal/terminal_context.h"
#include "terminal/warnings.h"
#include "util/strings.h"

namespace wn {

namespace {

constexpr int16_t kMoreRounds = 20;

}  // namespace

void show_prompt(TerminalContext& d, std::string_view text, std::string_view choices) {
  // At most 8 + 80 + 8 + 80 = 176 characters, within the 255 that display_text keeps.
  display_text(d, "$YELLOW$" + cut(text, 80) + " $GREEN$" + cut(choices, 80));
}

void prompt_command(TerminalContext& d, std::string_view text, std::string_view choices) {
  show_prompt(d, text, choices);
  input_command(d, 1);
  d.on_translate("PROXMORE");
  d.out.line_count = 1;
}

void prompt_line(TerminalContext& d, std::string_view text, std::string_view choices) {
  show_prompt(d, text, choices);
  input_command(d, 0);
}

void prompt_none(TerminalContext& d, std::string_view text) {
  prompt_line(d, text, "(Enter)=none? ");
}

void press_enter(TerminalContext& d) {
  new_line(d);
  d.in.input_word.clear();
  d.in.command_buffer.clear();
  prompt_command(d, "Press (Enter) to continue:", "");
}

void pause_after_listing(TerminalContext& d) {
  // A count of 1 means a prompt has just paused the output, so no second pause follows; non-stop
  // counts are negative and fail the same test.
  if (!caller_is_expert(d.host.user) && d.out.line_count >= 2 && d.out.line_count < kLineStopped &&
      !d.host.no_pause) {
    press_enter(d);
  }
}

void force_more(TerminalContext& d) {
  // With cursor_moved still set, page_full could replace the forced count by the cursor's row.
  d.out.cursor_moved = false;
  d.out.line_count = static_cast<int16_t>(d.host.user.page_length() + 1);
}

namespace {

// Whether the lines shown since the last pause fill the caller's page.
// Screens that place text by cursor position count lines by the cursor.
bool page_full(TerminalContext& d) {
  const int row = d.screen.cursor_row();
  if (d.out.cursor_moved && row > 1 && row < d.screen.rows() - 2 && d.out.line_count >= 2 &&
      d.out.line_count <= 99) {
    d.out.line_count = static_cast<int16_t>(row);
  }
  const int page_length = d.host.user.page_length();
  // With a page length of 23 the pause comes at count 24; lengths of 5 or less never pause.
  return !d.host.no_pause && d.out.line_count > page_length && page_length > 5;
}

}  // namespace

bool more_check(TerminalContext& d) {
  check_time_limit(d);
  if (d.host.call_ending || d.out.line_count >= kLineStopped) return true;
  if (!page_full(d)) return false;

  std::string saved_command = d.in.command_buffer;
  const std::string saved_word = d.in.input_word;
  const std::string saved_colour = d.out.current_colour;
  const int16_t saved_errors = d.in.input_error_count;
  count_input_error(d, 0);

  const char* choices = d.in.flag_choice ? "(Enter) or (Y)es, (N)o, (F)lag, (NS)non-stop? "
                                         : "(Enter) or (Y)es, (N)o, (NS)non-stop? ";
  bool stop = false;
  for (;;) {
    count_input_error(d, kMoreRounds);
    d.out.line_count = 1;
    if (d.host.door_mode != DoorMode::local) show_time_left(d);
    prompt_command(d, "More:", choices);
    d.out.line_count = 1;
    next_input_word(d);

    std::string answer = d.in.input_word;
    char first = answer.empty() ? '\0' : answer[0];
    if (first == '\0' || first == 'Y') break;
    if (first != 'N' && first != 'F' && first != '?') {
      // Any other word stops the listing and is kept as the next command.
      push_back_word(d.in);
      // The kept word may have S as its second letter; "NO" keeps it from passing for NS below.
      answer = "NO";
      first = 'N';
    }
    if (first == 'N' || d.host.call_ending) {
      if (answer.size() > 1 && answer[1] == 'S') {
        // Far below any page length, so new_line's counting does not soon reach a pause, and stop
        // stays false.
        d.out.line_count = kLineNonStop;
      } else {
        // Words left after the answer replace the saved commands, or the restore below would lose
        // them.
        if (!d.in.command_buffer.empty()) saved_command = d.in.command_buffer;
        stop = true;
        d.out.line_count = kLineStopped;
      }
      break;
    }
    if (answer == "?") d.on_help("PROMORE");
    if (first == 'F') d.in.command_buffer.clear();
  }

  d.in.input_error_count = saved_errors;
  d.in.command_buffer = saved_command;
  d.in.input_word = saved_word;
  d.out.current_colour = saved_colour;
  // The prompt changed the colour on the caller's screen too, and send_raw does not update
  // current_colour, so both are restored.
  send_raw(d, saved_colour);
  d.out.cursor_moved = false;
  return stop;
}

}  // namespace wn
