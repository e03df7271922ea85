#pragma once
// The command line as a Linux user meets it: "--help" and "--version", and
// the usage when too few words are given, written to the standard streams
// of whoever started the door - never to the caller's line, which a host
// may have made those very streams.

#include <string>
#include <string_view>
#include <vector>

namespace wn {

// The usage lines as the door shows them, CR LF ended.
std::string usage_text();

// With "--help" or "--version" as the first word: the help (usage and the
// Linux settings) or `title` on standard output, and true (the door then
// ends with exit code 0 at once). False for every other command line.
bool answer_information_word(const std::vector<std::string>& args, std::string_view title);

// The usage on standard error, unless standard error is the caller's line.
void usage_to_standard_error();

}  // namespace wn
