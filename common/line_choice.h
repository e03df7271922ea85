#pragma once
// What the COMDEV setting names as the caller's line, and how the caller's
// terminal wants its characters. Hosts hand a caller to a door in several
// ways; each form here is one of them:
//
//   (empty)          port n is /dev/ttyS<n-1>
//   /dev/...         that tty device (a modem line, a USB adapter, a pty)
//   fd:N             descriptor N, inherited, bytes as they are
//   telnet:N         descriptor N, inherited, a socket carrying telnet
//   stdio            standard input and output
//   tcp:HOST:PORT    a connection the door opens back to a port the host
//                    listens on, bytes as they are
//
// Any other value, and a prefixed form with a bad rest ("fd:x", "tcp:host"),
// is a form the door does not know: the line does not open, and the reason
// names COMDEV.

#include <optional>
#include <string>
#include <string_view>

namespace wn {

enum class CallerCharset {
  cp437,      // the door's own bytes
  utf8,       // translated both ways
  automatic,  // asked of the caller's terminal when the line opens
};

// The largest descriptor "fd:N" and "telnet:N" name.
inline constexpr int kMaxLineDescriptor = 1'000'000;

struct LineChoice {
  enum class Kind { device, descriptor, stdio, connect, unknown };
  Kind kind = Kind::device;
  std::string name;     // the COMDEV form (for messages), or the device path
  std::string path;     // device
  int fd = -1;          // descriptor
  std::string host;     // connect
  std::string port;     // connect: decimal, 1..65535
  bool telnet = false;  // the descriptor carries telnet (the line's filters speak it)
  CallerCharset charset = CallerCharset::cp437;
};

// The device of port n when COMDEV is unset: /dev/ttyS<n-1>.
std::string default_line_device(int port_number);

// The line COMDEV names; port_number picks the serial default when empty.
// The charset is left at cp437.
LineChoice parse_line_choice(std::string_view comdev, int port_number);

// The CALLER_CHARSET setting: "cp437", "utf8" (or "utf-8"), "auto", in any
// case and with blanks around; unset or empty is cp437. Nothing for any
// other value.
std::optional<CallerCharset> caller_charset_of(std::string_view setting);
// The same, with a value it does not know taken as cp437.
CallerCharset parse_caller_charset(std::string_view setting);

// What is wrong with a line choice or a CALLER_CHARSET value, in words for
// the sysop that name the setting to change; empty when nothing is.
std::string line_choice_problem(const LineChoice& choice);
std::string caller_charset_problem(std::string_view setting);

}  // namespace wn
