#pragma once
// A call described by a drop file: the file read once at start-up and its
// facts put where the door keeps the host's facts (the door-file image, the
// user record, the host settings and the working values), so that every
// screen and macro reads them as it reads the host tree's. Nothing is
// written back to such a host.

#include <string>
#include <string_view>

#include "host/drop_file.h"
#include "platform/clock.h"

namespace wn {
struct HostContext;
struct HostState;

// Where the door's own caller log goes when the host leaves only a drop
// file: WALLNOTE.LOG in the directory of its configuration file, as DOS
// reads the name given (a "\", a "/" or a drive's ":" ends the directory).
std::string own_log_name(std::string_view config_name);
// Where the caller's line `line` was named, for the sysop: "COMDEV=<line>"
// when COMDEV is set (`comdev_set`), else the drop file that names it.
std::string line_named_by(const HostState& h, std::string_view comdev_set, std::string_view line);
// Reads the drop file named by drop_file_name (fatal 9990 when it cannot
// be opened; a missing or unusable line is the fatal stop naming the file
// and the line) and takes its facts into the call.
void read_drop_file(HostContext& d);
// The facts of a parsed drop file as the call's host facts. The caller's
// line comes from COMDEV when set (`comdev`), else from the file.
// The logon time is the clock's.
void take_drop_facts(const platform::Clock& clock, HostState& h, const DropFacts& f,
                     const std::string& comdev);

}  // namespace wn
