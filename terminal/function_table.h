#pragma once
// The door's 44 numbered functions, codes '0' through '[': who may use each
// and its time rates. The door starts every one at security 0, rates 1.0,
// and never changes them.

#include <array>
#include <cstdint>

#include "terminal/input_state.h"

namespace wn {
struct TerminalContext;

// The entry of the table (d.in.function_table) for a function code, or null
// outside '0'..'['.
FunctionEntry* function_entry(std::array<FunctionEntry, kFunctionCount>& table,
                              FunctionCode function_code);

// Whether the caller's security reaches the function's. Selects it, or
// refuses with "Sorry, (<input_word>) is not available at your security
// level." and empties the type-ahead.
bool security_allows(TerminalContext& d, FunctionCode function_code);
// Makes the function current; the time charge of the one left is settled
// first, and the sysop's status line shows the new one.
void select_function(TerminalContext& d, FunctionCode function_code);

}  // namespace wn
