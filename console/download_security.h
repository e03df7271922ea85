#pragma once
// Files shown at a caller's request, guarded by the host's download-security
// list (host configuration line 33): a minimum security and a password a
// directory and file mask.

#include <cstdint>
#include <string>
#include <string_view>

namespace wn {
struct ConsoleContext;

// Shows the file when it exists and the list allows it; otherwise logs
// "Rejected DISP request: " and the name.
void show_requested_file(ConsoleContext& d, const std::string& name);
// Whether the list lets the caller see the file at `path`. A list that
// cannot be opened is the fatal stop 701.
bool download_allowed(ConsoleContext& d, const std::string& path, const std::string& list);
// Whether the caller may pass: security at least `level`, and the password
// when there is one ("FREE" and "NOTIME" are none). Typed with dots shown;
// a refusal is logged without what was typed.
bool password_gate(ConsoleContext& d, const std::string& name, int16_t level,
                   const std::string& password, std::string_view refusal);

}  // namespace wn
