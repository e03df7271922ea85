#pragma once
// The message parameters $2$ .. $8S$ of the macro table, and the values a
// message gives them.
//
// A routine that shows a message with parameters passes them with the text
// (display_text, display_line, log_line, error_exit, fatal_error); only that
// routine writes them into `UtilState::params`. The parameters keep their
// values after the message, so a sysop's display file that holds "$3$" or
// "$5W$" shows those of the last message: that one slot stays for them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace wn {

// The slot the macro table reads $2$ .. $8S$ from.
struct MessageParams {
  std::string p2, p3, p4;     // text, at most 128
  uint16_t p5w = 0, p6w = 0;  // shown unsigned
  int32_t p7l = 0;
  std::array<uint8_t, 4> p8s{};  // MBF single
};

// The parameters a message sets; those it leaves empty keep their values.
struct MessageArgs {
  std::optional<std::string> p2{}, p3{}, p4{};
  std::optional<uint16_t> p5w{}, p6w{};
  std::optional<int32_t> p7l{};
};

// Puts the parameters a message sets into the slot.
void take_message_args(MessageParams& params, const MessageArgs& args);

}  // namespace wn
