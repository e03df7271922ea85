#pragma once
// Guards shared by the input code: the automatic-disconnect warning, the
// count of wrong answers, and the check of a command line handed to DOS.

#include <cstdint>
#include <string>

namespace wn {
struct TerminalContext;
struct UserRecord;

// While the caller types: a red warning once for each minute value from 4
// minutes left down (ordinary callers in door mode '-' only).
void auto_disconnect_warning(TerminalContext& d);
// Counts one wrong answer against limit; at the limit the call ends with
// "Excessive Input Errors!". A limit of 0 or less clears the count.
void count_input_error(TerminalContext& d, int16_t limit);
// A command of 126 characters or more is logged and emptied, so nothing runs.
void check_command_length(TerminalContext& d, std::string& command);
// The caller's expert field is "Y".
bool caller_is_expert(const UserRecord& u);

}  // namespace wn
