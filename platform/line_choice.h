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
// A value that fits none of the prefixed forms is taken as a device path.

#include <string>
#include <string_view>

namespace wn::platform {

enum class CallerCharset {
  cp437,      // the door's own bytes
  utf8,       // translated both ways
  automatic,  // asked of the caller's terminal when the line opens
};

struct LineChoice {
  enum class Kind { device, descriptor, stdio, connect };
  Kind kind = Kind::device;
  std::string name;  // the COMDEV form (for messages), or the device path
  std::string path;  // device
  int fd = -1;       // descriptor
  std::string host;  // connect
  std::string port;  // connect: decimal, 1..65535
  bool telnet = false;
  CallerCharset charset = CallerCharset::cp437;
};

// The line COMDEV names; port_number picks the serial default when empty.
// The charset is left at cp437.
LineChoice parse_line_choice(std::string_view comdev, int port_number);

// The CALLER_CHARSET setting: "utf8" (or "utf-8"), "auto", anything else
// (unset, "cp437") the door's own code page. Case does not matter.
CallerCharset parse_caller_charset(std::string_view setting);

}  // namespace wn::platform
