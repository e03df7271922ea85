#pragma once
// The sysop's words for a caller's line that will not open, one place for
// the call (open_port, which stops with them) and the setup check (which
// says them without opening anything). The facts come from platform/.

#include <string>
#include <string_view>

#include "common/line_choice.h"
#include "platform/file_access.h"

namespace wn {

// What keeps the device at `path` from being the caller's line, naming the
// setting to change; empty for DeviceFault::none.
std::string line_device_problem(platform::DeviceFault fault, const std::string& path);

// Why the connection back to the host's port failed (err: the system's
// error number, or platform::kUnknownHost), naming the setting to check.
std::string connect_problem(const LineChoice& choice, int err);

// What is wrong with the descriptors a line handed over by number uses
// ("stdio": 0 and 1; "fd:N", "telnet:N": N): empty when they are there, or
// when the line is not handed over by number. `named_by` says where the
// line was named (empty: "COMDEV=<the form>").
std::string handed_line_problem(const LineChoice& choice, std::string_view named_by = {});

}  // namespace wn
