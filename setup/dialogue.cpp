/*
 * Asks the setup questions in a fixed order, keeps the answers in SetupRun and writes the record
 * once all are in. A prompt helper shows each question, then yes_no, number or read_line takes the
 * reply. Some replies open a group of further questions; a no skips the group and leaves its
 * fields as the fresh record has them. Lines are consumed strictly in order, so adding, dropping
 * or moving a question changes which line of an answer script reaches which field.
 */
#include "setup/dialogue.h"

#include <string>

#include "common/cp437.h"
#include "setup/answers.h"
#include "setup/config_file.h"
#include "setup/pictures.h"
#include "setup/setup_console.h"

namespace wn::setup {
namespace {

// PC text palette.
constexpr int kLightGrey = 7;
constexpr int kDarkGrey = 8;
constexpr int kLightBlue = 9;
constexpr int kLightCyan = 11;
constexpr int kWhite = 15;

// Leaves by the exception stop_setup throws, so callers need no return after it and no later
// question is asked.
[[noreturn]] void run_time_error(SetupRun& s, int number) {
  stop_setup(s, number, "Runtime error " + std::to_string(number));
}

// The two forms of question.
void question_line(SetupRun& s, std::string_view text) {
  write_line(s, text);
  write_text(s, "> ");
}
void same_line_question(SetupRun& s, std::string_view text) { write_text(s, text); }

// An empty line settles the question as no, whereas number reads on until a word comes.
bool yes_no(SetupRun& s) { return yes_answer(read_line(s)); }

// Empty lines are passed over without asking again.
int16_t number(SetupRun& s) {
  for (;;) {
    NumberAnswer a = number_answer(read_line(s));
    if (a.kind == NumberKind::kBad) run_time_error(s, kBadNumber);
    // The 16 bits are reread as signed: 40000 is accepted and becomes -25536.
    if (a.kind == NumberKind::kNumber) return static_cast<int16_t>(a.value);
  }
}

void stats_design_menu(SetupRun& s) {
  // Our four stat-screen designs: artist, then title.
  static const std::string dot = cp437("∙");
  // Position decides the number shown: index 2 is listed as 3. Moving a row changes which title
  // stands beside a number, and the random choice 5 is printed apart from this table.
  static const char* const kDesigns[4][2] = {
      {"Slate Heron", "User Logon Status"},
      {"Nightjar", "Logon User Statistics"},
      {"Tin Lantern", "The Tall Picture"},
      {"Quill & Rust", "Dotted Ledger"},
  };
  text_colour(s, kWhite);
  write_line(s);
  write_line(s, " Submit a Stat Menu and it'll be added here.");
  write_line(s);
  for (int n = 0; n < 4; ++n)
    write_line(s, "  " + std::to_string(n + 1) + " - " + kDesigns[n][0] + " " + dot + " " +
                      kDesigns[n][1]);
  text_colour(s, kLightCyan);
  write_line(s, " [5]- Randomly selects from the above ");
  write_line(s);
  text_colour(s, kLightBlue);
  question_line(s, "Enter Stats Screen type to use (1-5) ");
  s.config.set_stats_design(number(s));
}

void last_callers(SetupRun& s) {
  DoorConfig& c = s.config;
  same_line_question(s, "Show last callers? [Y/N]: ");
  c.set_show_callers(yes_no(s));
  // A script that answers no here must leave out the lines for the questions below, because
  // nothing reads past them.
  if (!c.show_callers()) return;
  question_line(s, "Enter number of last callers to show (ex. 10) ");
  c.set_callers_shown(number(s));
  same_line_question(s, "Show local callers? [Y/N]: ");
  c.set_show_local_callers(yes_no(s));
  same_line_question(s, "Create bulletin? [Y/N]: ");
  c.set_make_bulletin(yes_no(s));
  if (!c.make_bulletin()) return;
  question_line(s, "Enter filename for bulletin to create (c:\\pcb\\gen\\blt15.) ");
  c.set_bulletin_file(read_line(s));
}

}  // namespace

void run_dialogue(SetupRun& s) {
  DoorConfig& c = s.config;
  // Starts from a fresh record so that skipped questions cannot keep values from an earlier run on
  // the same SetupRun.
  c = DoorConfig{};

  clear_screen(s);
  text_colour(s, kLightBlue);
  same_line_question(s, "Use custom font? [Y/N]: ");
  s.custom_font = yes_no(s);
  if (s.custom_font) load_custom_font(s);

  clear_screen(s);
  // Clearing put the cursor on row 1, so four line ends move it to row 5, one blank row below the
  // three-row banner.
  draw_picture(s, title_banner(), 4);

  text_colour(s, kLightBlue);
  question_line(s, "Enter name of config file to create (ex. Wallnote.cnf) ");
  // The name is only stored here; whether it can be used shows at the write after the last
  // question.
  s.output_name = read_line(s).substr(0, kOutputNameMax);
  question_line(s, "Enter your BBS name. ");
  c.set_bbs_name(read_line(s));
  question_line(s, "Enter minimum security to use door. ");
  c.set_min_security(number(s));
  question_line(s, "Enter the new user security level. ");
  c.set_new_user_security(number(s));
  same_line_question(s, "Turn on graphics for all callers? [Y/N]: ");
  c.set_force_graphics(yes_no(s));

  // The colour is set before clearing because the blanked cells take the current attribute.
  text_colour(s, kDarkGrey);
  clear_screen(s);
  draw_picture(s, header_type_menu(), 15);
  text_colour(s, kLightBlue);
  question_line(s, "Enter header type to use (1,2,3,4) ");
  c.set_header_type(number(s));

  same_line_question(s, "Show wallnotes? [Y/N]: ");
  c.set_show_wall(yes_no(s));
  if (c.show_wall()) {
    question_line(s, "Enter number of wallnotes to show (ex. 16): ");
    c.set_wall_size(number(s));
    write_line(s, "How many minutes would you like to add to user's time");
    question_line(s, "for entering a wallnote? (0 For None). ");
    c.set_entry_minutes(number(s));
  }

  same_line_question(s, "Show new users waiting to be validated? [Y/N]: ");
  c.set_show_new_users(yes_no(s));
  if (c.show_new_users()) {
    same_line_question(s, "Enter the security level to show new users to: ");
    c.set_new_user_list_security(number(s));
  }

  same_line_question(s, "Ask unvalidated users if they want to hang up or continue? [Y/N]: ");
  c.set_ask_unvalidated(yes_no(s));

  same_line_question(s, "Show stat screen? [Y/N]: ");
  c.set_show_stats(yes_no(s));
  if (c.show_stats()) stats_design_menu(s);

  write_line(s);
  text_colour(s, kLightBlue);
  write_line(s, "SysOp N0T home string. ");
  write_line(s, "Example : The SysOp is out of the office, leave a wallnote instead.");
  write_text(s, "> ");
  c.set_sysop_away_text(read_line(s));
  write_line(s, "SysOp home string. ");
  write_line(s, "Example : The SysOp is around, go ahead and page for a chat.");
  write_text(s, "> ");
  c.set_sysop_home_text(read_line(s));

  same_line_question(s, "Show \"Press [Enter]:\" after last callers/new users? [Y/N]:");
  c.set_pause_after_lists(yes_no(s));

  last_callers(s);

  // The record is complete only here; an error number ends the run before the closing lines are
  // printed.
  if (int e = write_config_file(s.output_name, c)) run_time_error(s, e);

  // The literal is converted because write_line expects code page 437; being static, it is
  // converted once.
  static const std::string rule =
      cp437(" ─────────────────────────────────────────────────────────────────────");
  text_colour(s, kDarkGrey);
  write_line(s, rule);
  write_line(s, " End of Line.");
  text_colour(s, kLightGrey);
  write_line(s);

  if (s.custom_font) restore_stock_font(s);
}

}  // namespace wn::setup
