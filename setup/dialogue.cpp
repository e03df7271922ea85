/*
 * Fills s.config by asking a fixed series of questions and writes it to a file only after the last
 * answer. run_dialogue calls the steps in order. For the record's settings, each question passes
 * the present value through now_of to yes_no, number or text_answer, which prompt with ask, read a
 * line and return what the setter stores. choose_file has to come before those questions, because
 * it loads an existing record and sets s.editing, on which their "(now ...)" offers depend. A step
 * that cannot go on calls stop_setup, which does not return.
 */
#include "setup/dialogue.h"

#include <optional>
#include <string>

#include "common/cp437.h"
#include "setup/answers.h"
#include "setup/config_file.h"
#include "setup/pictures.h"
#include "setup/questions.h"
#include "setup/setup_console.h"

namespace wn::setup {
namespace {

// PC text palette.
constexpr int kLightGrey = 7;
constexpr int kDarkGrey = 8;
constexpr int kLightBlue = 9;
constexpr int kLightCyan = 11;
constexpr int kWhite = 15;

// The two forms of question: the answer on the next line after "> ", or
// right after the text. A setting read from an existing record is shown
// after the text as "(now ...)"; Enter keeps it.
enum class Form { own_line, same_line };

// Every part that ends in a line feed is written as its own line; only the part after the last one
// carries the setting and the place to type.
void ask(SetupRun& s, std::string_view text, Form form, const std::optional<std::string>& now) {
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
    write_line(s, text.substr(start, end - start));
  std::string last(text.substr(start));
  // A blank is added only where the text has none at its end: "[Y/N]:" with the setting Y becomes
  // "[Y/N]: (now Y) ".
  if (now) last += (last.ends_with(' ') ? "" : " ") + ("(now " + *now + ") ");
  if (form == Form::own_line) {
    write_line(s, last);
    write_text(s, "> ");
  } else {
    write_text(s, last);
  }
}

template <class T>
std::optional<T> now_of(const SetupRun& s, T value) {
  // For a new record the value is just what DoorConfig{} holds, so it is not offered and an empty
  // answer cannot keep it.
  return s.editing ? std::optional<T>(value) : std::nullopt;
}

std::optional<std::string> shown(std::optional<int16_t> v) {
  return v ? std::optional<std::string>(std::to_string(*v)) : std::nullopt;
}

// A wrong answer: at a terminal it is said what is allowed and the question
// comes again; in a script the lines that follow were meant for the later
// questions, so the run stops there, nothing written.
void not_allowed(SetupRun& s, std::string_view question, const std::string& answer,
                 const std::string& allowed) {
  // stop_setup does not return, so the line below is reached only at a terminal, and a caller that
  // gets control back may ask again.
  if (!s.at_terminal)
    stop_setup(s, kBadAnswer,
               "The answer \"" + cp437_to_utf8(answer) + "\" to \"" + question::one_line(question) +
                   "\" is not allowed: " + allowed + ". No file was written.");
  write_line(s, "Not allowed: " + allowed + ".");
}

bool yes_no(SetupRun& s, std::string_view text, std::optional<bool> now) {
  ask(s, text, Form::same_line, now ? std::optional<std::string>(*now ? "Y" : "N") : std::nullopt);
  const std::string line = read_line(s);
  // Only an empty line with a setting to keep is settled here. Any other line, including an empty
  // one for a new record, goes to yes_answer, and the question is never repeated.
  if (line.empty() && now) return *now;
  return yes_answer(line);
}

// Empty lines are passed over without asking again, unless they keep the
// setting there is.
int16_t number(SetupRun& s, std::string_view text, Form form, question::Range range,
               std::optional<int16_t> now) {
  const std::string allowed =
      "a number from " + std::to_string(range.low) + " to " + std::to_string(range.high);
  // The outer loop shows the question, the inner one reads lines until one is usable or refused.
  for (;;) {
    ask(s, text, form, shown(now));
    for (;;) {
      const std::string line = read_line(s);
      const NumberAnswer a = number_answer(line);
      if (a.kind == NumberKind::kEmpty) {
        // The kept setting is returned as the record has it, without the range test below.
        if (now) return *now;
        continue;
      }
      // The limits are tested on a.whole before a.value is narrowed to 16 bits. With the range 0
      // to 39, a whole of 39 is accepted and 40 goes on to not_allowed.
      if (a.kind == NumberKind::kNumber && a.whole >= range.low && a.whole <= range.high)
        return static_cast<int16_t>(a.value);
      not_allowed(s, text, line, allowed);
      // Leaves only the reading loop, so the outer loop shows the question again.
      break;
    }
  }
}

std::string text_answer(SetupRun& s, std::string_view text, std::optional<std::string> now) {
  ask(s, text, Form::own_line, now);
  std::string line = read_line(s);
  // Without a setting to keep, an empty line is itself the answer and gives an empty text.
  return line.empty() && now ? *now : line;
}

// The file to write: asked until it names one that may be written and is
// no other file of the door's or the host's. A record found there is what
// the questions then offer to keep.
void choose_file(SetupRun& s) {
  // Each continue asks for the name again; the loop is left only with a usable name in
  // s.output_name, or through stop_setup.
  for (;;) {
    ask(s, question::kFileName, Form::own_line, std::nullopt);
    // The name is cut to kOutputNameMax before it is looked at, so the name examined is the same
    // one that is stored and later written.
    const std::string name = read_line(s).substr(0, kOutputNameMax);
    const Target t = look_at_target(name);
    if (t.error) {
      // In a script the target's error number becomes the exit code.
      if (!s.at_terminal) stop_setup(s, t.error, t.problem + ". No file was written.");
      write_line(s, t.problem + ".");
      continue;
    }
    if (t.exists && !t.is_record) {
      const std::string what =
          t.shown + " is " + t.other_kind + ", not a configuration record (1568 bytes)";
      if (!s.at_terminal)
        stop_setup(s, kExitNotARecord, what + ": it was left alone. No file was written.");
      write_line(s, what + ".");
      // There is no setting to keep here, so nullopt is passed. A no goes back to the file name; a
      // yes goes on with s.editing still false, so the questions offer no settings.
      if (!yes_no(s, "Replace it with the configuration record? [Y/N]: ", std::nullopt)) continue;
    }
    // s.editing is set only after the record has been read into s.config, since from then on
    // now_of offers what s.config holds.
    if (t.is_record && read_config_file(t.path, s.config)) {
      s.editing = true;
      write_line(s, "It holds a configuration record: each question shows its setting (now ...);");
      write_line(s, "Enter keeps it.");
    }
    s.output_name = name;
    return;
  }
}

void stats_design_menu(SetupRun& s) {
  // Our four stat-screen designs: artist, then title.
  static const std::string dot = cp437("∙");
  // The loop bound below, the "[5]" line, kStatsDesignRange and the "(1-5)" in the question all
  // follow from these four rows, so another design means changing them together.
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
  s.config.set_stats_design(number(s, question::kStatsDesign, Form::own_line,
                                   question::kStatsDesignRange,
                                   now_of(s, s.config.stats_design())));
}

void last_callers(SetupRun& s) {
  DoorConfig& c = s.config;
  c.set_show_callers(yes_no(s, question::kShowCallers, now_of(s, c.show_callers())));
  // Leaving early skips the questions that depend on this answer; their settings stay as the fresh
  // or loaded record had them. record_text marks the same ones as not asked.
  if (!c.show_callers()) return;
  c.set_callers_shown(number(s, question::kCallersShown, Form::own_line,
                             question::kCallersShownRange, now_of(s, c.callers_shown())));
  c.set_show_local_callers(
      yes_no(s, question::kShowLocalCallers, now_of(s, c.show_local_callers())));
  c.set_make_bulletin(yes_no(s, question::kMakeBulletin, now_of(s, c.make_bulletin())));
  if (!c.make_bulletin()) return;
  c.set_bulletin_file(text_answer(s, question::kBulletinFile, now_of(s, c.bulletin_file())));
}

// The font, then the title and the file to write.
void opening(SetupRun& s) {
  clear_screen(s);
  text_colour(s, kLightBlue);
  // The font choice is not part of the record and no file has been read yet, so there is no
  // setting to show.
  s.custom_font = yes_no(s, question::kFont, std::nullopt);
  if (s.custom_font) load_custom_font(s);

  clear_screen(s);
  // The banner fills rows 1 to 3. Four line ends from row 1 put the cursor on row 5, with row 4
  // left blank.
  draw_picture(s, title_banner(), 4);

  text_colour(s, kLightBlue);
  choose_file(s);
}

// now_of reads the old setting before the setter stores the answer, so c can serve as both source
// and target.
void board_and_security(SetupRun& s) {
  DoorConfig& c = s.config;
  c.set_bbs_name(text_answer(s, question::kBbsName, now_of(s, c.bbs_name())));
  c.set_min_security(number(s, question::kMinSecurity, Form::own_line, question::kSecurityRange,
                            now_of(s, c.min_security())));
  c.set_new_user_security(number(s, question::kNewUserSecurity, Form::own_line,
                                 question::kSecurityRange, now_of(s, c.new_user_security())));
  c.set_force_graphics(yes_no(s, question::kForceGraphics, now_of(s, c.force_graphics())));
}

// The header, the wall, the new users' list and the stat screen.
void screens(SetupRun& s) {
  DoorConfig& c = s.config;
  text_colour(s, kDarkGrey);
  clear_screen(s);
  // The menu takes rows 1 to 14; 15 line ends bring the cursor to row 16, below one blank row.
  draw_picture(s, header_type_menu(), 15);
  text_colour(s, kLightBlue);
  c.set_header_type(number(s, question::kHeaderType, Form::own_line, question::kHeaderTypeRange,
                           now_of(s, c.header_type())));

  c.set_show_wall(yes_no(s, question::kShowWall, now_of(s, c.show_wall())));
  // The setter has already run, so this tests the new answer, not the one from the loaded record.
  if (c.show_wall()) {
    c.set_wall_size(number(s, question::kWallSize, Form::own_line, question::kWallSizeRange,
                           now_of(s, c.wall_size())));
    c.set_entry_minutes(number(s, question::kEntryMinutes, Form::own_line,
                               question::kEntryMinutesRange, now_of(s, c.entry_minutes())));
  }

  c.set_show_new_users(yes_no(s, question::kShowNewUsers, now_of(s, c.show_new_users())));
  if (c.show_new_users())
    c.set_new_user_list_security(number(s, question::kNewUserListSecurity, Form::same_line,
                                        question::kSecurityRange,
                                        now_of(s, c.new_user_list_security())));

  // Asked whatever the answer about showing new users was.
  c.set_ask_unvalidated(yes_no(s, question::kAskUnvalidated, now_of(s, c.ask_unvalidated())));

  c.set_show_stats(yes_no(s, question::kShowStats, now_of(s, c.show_stats())));
  if (c.show_stats()) stats_design_menu(s);
}

void sysop_texts(SetupRun& s) {
  DoorConfig& c = s.config;
  write_line(s);
  text_colour(s, kLightBlue);
  c.set_sysop_away_text(text_answer(s, question::kSysopAway, now_of(s, c.sysop_away_text())));
  c.set_sysop_home_text(text_answer(s, question::kSysopHome, now_of(s, c.sysop_home_text())));

  c.set_pause_after_lists(yes_no(s, question::kPauseAfterLists, now_of(s, c.pause_after_lists())));
}

// The record written (or the stop that says why not), and the last words.
void closing(SetupRun& s) {
  // Zero means written. Any other value is both the reason given to write_failure and the exit
  // code, and the closing lines below are then not shown.
  if (int e = write_config_file(s.output_name, s.config))
    stop_setup(s, e, write_failure(s.output_name, e) + ". No file was written.");

  static const std::string rule =
      cp437(" ─────────────────────────────────────────────────────────────────────");
  text_colour(s, kDarkGrey);
  write_line(s, rule);
  write_line(s, " End of Line.");
  text_colour(s, kLightGrey);
  write_line(s);

  // Undoes load_custom_font from opening, so it runs only if that was called.
  if (s.custom_font) restore_stock_font(s);
}

}  // namespace

// The order of the steps is also the order of the lines in an answer script; moving a question
// makes existing scripts answer the wrong ones.
void run_dialogue(SetupRun& s) {
  // Both are reset so that a SetupRun used before does not offer its old settings.
  s.config = DoorConfig{};
  s.editing = false;
  opening(s);
  board_and_security(s);
  screens(s);
  sysop_texts(s);
  last_callers(s);
  closing(s);
}

}  // namespace wn::setup
