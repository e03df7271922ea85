/*
 * Builds the listing of a record by appending one line per setting to a single string. Each line
 * pairs the question's text with the value from the record, and a setting whose question depends
 * on an earlier yes also gets that condition and the question behind it. The conditions repeat the
 * branches of the dialogue, so a change there has to be made here too.
 */
#include "setup/record_text.h"

#include <string_view>

#include "common/cp437.h"
#include "setup/questions.h"

namespace wn::setup {
std::string record_text(const DoorConfig& c) {
  using question::one_line;
  std::string out;
  // The value is printed even when the question is skipped. With the wall off, the note reads
  // "(not asked: Show wallnotes? [Y/N]: N)".
  auto line = [&](std::string_view question, const std::string& value, bool asked = true,
                  std::string_view gate = {}) {
    out += one_line(question) + " " + value;
    if (!asked) out += "   (not asked: " + one_line(gate) + " N)";
    out += "\n";
  };
  auto yn = [](bool v) { return std::string(v ? "Y" : "N"); };
  auto num = [](int16_t v) { return std::to_string(v); };
  auto text = [](const std::string& v) { return "\"" + cp437_to_utf8(v) + "\""; };
  using namespace question;
  line(kBbsName, text(c.bbs_name()));
  line(kMinSecurity, num(c.min_security()));
  line(kNewUserSecurity, num(c.new_user_security()));
  line(kForceGraphics, yn(c.force_graphics()));
  line(kHeaderType, num(c.header_type()));
  line(kShowWall, yn(c.show_wall()));
  line(kWallSize, num(c.wall_size()), c.show_wall(), kShowWall);
  line(kEntryMinutes, num(c.entry_minutes()), c.show_wall(), kShowWall);
  line(kShowNewUsers, yn(c.show_new_users()));
  line(kNewUserListSecurity, num(c.new_user_list_security()), c.show_new_users(), kShowNewUsers);
  line(kAskUnvalidated, yn(c.ask_unvalidated()));
  line(kShowStats, yn(c.show_stats()));
  line(kStatsDesign, num(c.stats_design()), c.show_stats(), kShowStats);
  line(kSysopAway.substr(0, kSysopAway.find('\n')), text(c.sysop_away_text()));
  line(kSysopHome.substr(0, kSysopHome.find('\n')), text(c.sysop_home_text()));
  line(kPauseAfterLists, yn(c.pause_after_lists()));
  line(kShowCallers, yn(c.show_callers()));
  line(kCallersShown, num(c.callers_shown()), c.show_callers(), kShowCallers);
  line(kShowLocalCallers, yn(c.show_local_callers()), c.show_callers(), kShowCallers);
  line(kMakeBulletin, yn(c.make_bulletin()), c.show_callers(), kShowCallers);
  // Two answers can skip this question. The outer one is named first: if callers are not shown,
  // the bulletin question was not asked either.
  line(kBulletinFile, text(c.bulletin_file()), c.show_callers() && c.make_bulletin(),
       c.show_callers() ? kMakeBulletin : kShowCallers);
  return out;
}

}  // namespace wn::setup
