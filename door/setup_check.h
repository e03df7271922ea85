#pragma once
// wallnote --check: a board's setup looked over before a caller meets its
// faults. Given the words a host would start the door with, in the door's
// directory and with the host's settings, it reads what a call would read
// (the drive mappings, the configuration, the host's configuration and the
// files it names, the door file or drop file, the user record, the node
// file, the caller's line and character set), finds out how each file the
// door rewrites would be rewritten and whether a network mount holding it
// fits nodes on several machines. It writes, locks and sends nothing: no
// file is created or changed, no error record or log line is made, and no
// line to a caller is opened.
//
// It sits with the door because it knows the door's own files (WALLNOTE.CNF,
// WALLNOTE.DAT, WALLNOTE.CLL, the bulletin) as well as everything below.

#include <string>
#include <vector>

namespace wn {

// args: "--check", optionally "--mountinfo" FILE (the mount table to look
// network mounts up in; /proc/self/mountinfo by default), then the host's
// words. Prints one line a check on standard output - what, where, and
// "OK", "warning: ..." or what is wrong and how to fix it - and a summary.
// Returns 0 when a call would start, 1 when it would not, 2 for words it
// cannot take (the usage then goes to standard error).
int check_setup(const std::vector<std::string>& args);

}  // namespace wn
