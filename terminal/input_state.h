#pragma once
// The caller's typed-ahead words and the state of the key waits, the
// prompts, the call clock and the function table.

#include <array>
#include <cstdint>
#include <string>

#include "util/text_file.h"

namespace wn {

// One door function: who may use it and its two time rates.
struct FunctionEntry {
  int16_t min_security = 0;
  double rate1 = 1.0;
  double rate2 = 1.0;
};

// A door function's code: its character, '0' (48) through '[' (91), which
// the status line shows. The door names the ones it asks for.
enum class FunctionCode : uint8_t {
  first = '0',
  chat = '7',         // the sysop's chat
  node_status = '>',  // the node status panel
  last = '[',
};
inline constexpr size_t kFunctionCount = 44;
static_assert(static_cast<size_t>(FunctionCode::last) - static_cast<size_t>(FunctionCode::first) +
                  1 ==
              kFunctionCount);

struct InputState {
  std::string command_buffer;  // at most 255
  std::string input_word;      // at most 255 (words are cut at 128)
  int16_t input_value = 0;

  // Keys the sysop feeds in from a file; read before keyboard and modem.
  // Open while its mode is not closed.
  TextFile key_file;

  // Prompts and functions.
  int16_t input_error_count = 0;
  std::array<FunctionEntry, kFunctionCount> function_table{};
  FunctionCode current_function = FunctionCode::first;
  FunctionEntry current_entry{};       // the current function's record, copied aside
  int32_t function_start_minute = -1;  // minute of the call the function was selected

  // Call clock.
  bool event_notice_pending = true;
  int16_t last_credit_minutes = 0;

  // The caller's hold on output (Ctrl-S): the hold being timed and the
  // second of the day it began.
  uint32_t hold_seen = 0;
  int32_t hold_start = 0;

  // Automatic-disconnect warning.
  int16_t last_warned_minutes = 99;

  // The More prompt's Flag choice; the door start switches it off.
  bool flag_choice = false;

  // The sysop is chatting: the time limit and the keyboard time-out wait.
  bool chat_active = false;
  // Where get_key's last key came from: the caller's line, or the sysop
  // (local keyboard, key file, stashed macro text).
  bool key_from_caller = false;

  // Re-entry guards.
  bool in_check_carrier = false;
  bool in_check_time_limit = false;
  bool in_add_time_credit = false;
  bool in_fatal_error = false;
  bool ending_hold = false;  // a hold is ending the call: further holds do not hold
};

}  // namespace wn
