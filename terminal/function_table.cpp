/*
 * Checks who may use a door function and switches the current one. security_allows looks up the
 * entry, then either selects the function or refuses and drops the typed-ahead words.
 * select_function settles the time charge while the old function is still current, then changes
 * the code and its copied entry together.
 */
#include "terminal/function_table.h"

#include "terminal/call_clock.h"
#include "terminal/caller_log.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/terminal_context.h"

namespace wn {

FunctionEntry* function_entry(std::array<FunctionEntry, kFunctionCount>& table,
                              FunctionCode function_code) {
  if (function_code < FunctionCode::first || function_code > FunctionCode::last) return nullptr;
  // '7' (55) less '0' (48) gives index 7.
  const auto index = static_cast<size_t>(function_code) - static_cast<size_t>(FunctionCode::first);
  return &table[index];
}

bool security_allows(TerminalContext& d, FunctionCode function_code) {
  const FunctionEntry* entry = function_entry(d.in.function_table, function_code);
  // A code outside the table has no entry: nobody may use it.
  if (entry != nullptr && d.host.security >= entry->min_security) {
    select_function(d, function_code);
    return true;
  }
  new_line(d);
  log_line(d, "Sorry, ($3$) is not available at your security level.", true,
           {.p3 = d.in.input_word.substr(0, 128)});
  // Cleared only after the message, which quotes the word.
  d.in.input_word.clear();
  d.in.command_buffer.clear();
  return false;
}

void select_function(TerminalContext& d, FunctionCode function_code) {
  // get_key selects its function again after each key; when nothing changed, no charge is settled
  // and no status tick is sent.
  if (function_code == d.in.current_function) return;
  const FunctionEntry* entry = function_entry(d.in.function_table, function_code);
  if (entry == nullptr) return;
  settle_time_charge(d);
  d.in.current_function = function_code;
  d.in.current_entry = *entry;
  d.on_status_tick();
}

}  // namespace wn
