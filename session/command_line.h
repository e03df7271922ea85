#pragma once
// The command line as a Linux user meets it: "--help" and "--version", the
// usage when too few words are given, and what a stop tells on standard
// error - written to the standard streams of whoever started the door,
// never to the caller's line, which a host may have made those very streams.

#include <string>
#include <string_view>
#include <vector>

namespace wn {

// The usage lines as the door shows them, CR LF ended.
std::string usage_text();
// The same as a Linux program writes them.
std::string usage_lines();

// With "--help" or "--version" as the first word: the help (every form of
// the command line and every setting) or `title` on standard output, and
// true (the door then ends with exit code 0 at once). False for every
// other command line.
bool answer_information_word(const std::vector<std::string>& args, std::string_view title);

// Someone runs the door by hand: standard input is the door's controlling
// terminal and that terminal is not the caller's line (COMDEV).
bool started_at_terminal();

// `text` on standard error, unless standard error reaches the caller's
// line as `comdev` names it (COMDEV, or a drop file's line).
void tell_standard_error(std::string_view text, std::string_view comdev);

// The sysop's last screen as text on standard output once the door has let
// go of the terminal, when that is the controlling terminal and not the
// caller's line: the terminal's own screen comes back, the door's last
// words stay in view.
void leave_last_screen(std::string_view text, std::string_view comdev);

}  // namespace wn
