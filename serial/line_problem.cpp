/*
 * Turns a fault code, an error number or a missing descriptor into one sentence for the sysop;
 * connect_problem always has words to give, while the other two return an empty string when there
 * is nothing to report.
 */
#include "serial/line_problem.h"

#include <cerrno>
#include <cstring>

#include "platform/caller_line.h"
#include "platform/line.h"
#include "platform/tcp_connect.h"

namespace wn {

std::string line_device_problem(platform::DeviceFault fault, const std::string& path) {
  using F = platform::DeviceFault;
  switch (fault) {
    case F::none: return {};
    case F::missing:
      return "the device " + path + " does not exist; name the caller's device in COMDEV";
    case F::not_a_device:
      return path +
             " is not a device (a serial port, a USB adapter or a pty); name the caller's "
             "device in COMDEV";
    case F::not_permitted:
      return "the door's user may not open " + path + "; give it the device's group (see ls -l " +
             path + ") or name another device in COMDEV";
  }
  // Reached only by a value with no case above; without a default, the compiler can warn when a
  // new enumerator is left out.
  return {};
}

std::string connect_problem(const LineChoice& choice, int err) {
  const std::string where = choice.host + " port " + choice.port;
  // Tested first because it is not a system error number, so strerror below would have no fitting
  // words for it.
  if (err == platform::kUnknownHost)
    return choice.host + " is not a host name or address this machine knows; check COMDEV";
  if (err == ECONNREFUSED)
    return "nothing accepts connections at " + where +
           "; the host must listen there before it starts the door (COMDEV=tcp:HOST:PORT)";
  // Integer division: a limit of 2500 ms would read as 2 seconds.
  if (err == ETIMEDOUT)
    return "no answer from " + where + " within " +
           std::to_string(platform::Line::kConnectWaitMs / 1000) +
           " seconds; check COMDEV and that the host listens there";
  return "cannot connect to " + where + " (" + std::strerror(err) + "); check COMDEV";
}

std::string handed_line_problem(const LineChoice& choice, std::string_view named_by) {
  const int fd = platform::missing_handed_descriptor(choice);
  // Descriptor 0 can be the missing one (stdio), so only a negative number means no problem.
  if (fd < 0) return {};
  return "descriptor " + std::to_string(fd) +
         " is not open; the host must hand the caller's connection over as descriptor " +
         std::to_string(fd) + " (" +
         (named_by.empty() ? "COMDEV=" + choice.name : std::string(named_by)) + ")";
}

}  // namespace wn
