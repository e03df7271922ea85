/*
 * Holds the wording of each question and the limits of the numeric ones, so that the prompts and
 * the listing of a record cannot drift apart. The dialogue shows the texts as they stand, with a
 * line feed starting a new screen line, while one_line turns them into a name for messages and
 * listings. A trailing blank keeps the typed answer or the "(now ...)" note off the text.
 */
#pragma once
// The texts of the setup questions, shared by the dialogue that asks them
// and by the listing of a record (wallset --show) that names them.

#include <string>
#include <string_view>

namespace wn::setup::question {

// A question on one line, without the blanks that end it: for naming it.
inline std::string one_line(std::string_view text) {
  // Line feeds become blanks first, so one at the end is trimmed too. "Show wallnotes? [Y/N]: "
  // comes out as "Show wallnotes? [Y/N]:", and an empty text stays empty.
  std::string s;
  for (char ch : text) s += ch == '\n' ? ' ' : ch;
  while (s.ends_with(' ')) s.pop_back();
  return s;
}

inline constexpr std::string_view kFont = "Use custom font? [Y/N]: ";
inline constexpr std::string_view kFileName =
    "Enter name of config file to create (the door reads WALLNOTE.CNF) ";
inline constexpr std::string_view kBbsName = "Enter your BBS name. ";
inline constexpr std::string_view kMinSecurity = "Enter minimum security to use door. ";
inline constexpr std::string_view kNewUserSecurity = "Enter the new user security level. ";
inline constexpr std::string_view kForceGraphics = "Turn on graphics for all callers? [Y/N]: ";
// The choices are spelled out in the text and again in kHeaderTypeRange; change both together.
inline constexpr std::string_view kHeaderType = "Enter header type to use (1,2,3,4) ";
inline constexpr std::string_view kShowWall = "Show wallnotes? [Y/N]: ";
inline constexpr std::string_view kWallSize = "Enter number of wallnotes to show (ex. 16): ";
inline constexpr std::string_view kEntryMinutes =
    "How many minutes would you like to add to user's time\n"
    "for entering a wallnote? (0 For None). ";
inline constexpr std::string_view kShowNewUsers = "Show new users waiting to be validated? [Y/N]: ";
inline constexpr std::string_view kNewUserListSecurity =
    "Enter the security level to show new users to: ";
inline constexpr std::string_view kAskUnvalidated =
    "Ask unvalidated users if they want to hang up or continue? [Y/N]: ";
inline constexpr std::string_view kShowStats = "Show stat screen? [Y/N]: ";
inline constexpr std::string_view kStatsDesign = "Enter Stats Screen type to use (1-5) ";
// record_text names this setting by the part before the line feed, so the example has to stay on
// the second line to be left out of the listing.
inline constexpr std::string_view kSysopAway =
    "SysOp N0T home string. \n"
    "Example : The SysOp is out of the office, leave a wallnote instead.";
inline constexpr std::string_view kSysopHome =
    "SysOp home string. \n"
    "Example : The SysOp is around, go ahead and page for a chat.";
// This one ends without a blank; ask adds one when it shows a setting.
inline constexpr std::string_view kPauseAfterLists =
    "Show \"Press [Enter]:\" after last callers/new users? [Y/N]:";
inline constexpr std::string_view kShowCallers = "Show last callers? [Y/N]: ";
inline constexpr std::string_view kCallersShown = "Enter number of last callers to show (ex. 10) ";
inline constexpr std::string_view kShowLocalCallers = "Show local callers? [Y/N]: ";
inline constexpr std::string_view kMakeBulletin = "Create bulletin? [Y/N]: ";
inline constexpr std::string_view kBulletinFile =
    "Enter filename for bulletin to create (c:\\pcb\\gen\\blt15.) ";

// What a number answer may be; anything else is asked again.
struct Range {
  // Both ends are allowed answers, so 1 to 4 accepts 4 and refuses 5. number returns an int16_t,
  // so neither end may lie outside -32768 to 32767.
  int low;
  int high;
};
inline constexpr Range kSecurityRange{0, 255};
inline constexpr Range kHeaderTypeRange{1, 4};
inline constexpr Range kWallSizeRange{0, 39};
inline constexpr Range kEntryMinutesRange{0, 546};
inline constexpr Range kStatsDesignRange{1, 5};
inline constexpr Range kCallersShownRange{1, 19};

}  // namespace wn::setup::question
