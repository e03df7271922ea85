#include "serial/line_problem.h"

#include "platform/caller_line.h"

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
  return {};
}

std::string handed_line_problem(const LineChoice& choice, std::string_view named_by) {
  const int fd = platform::missing_handed_descriptor(choice);
  if (fd < 0) return {};
  return "descriptor " + std::to_string(fd) +
         " is not open; the host must hand the caller's connection over as descriptor " +
         std::to_string(fd) + " (" +
         (named_by.empty() ? "COMDEV=" + choice.name : std::string(named_by)) + ")";
}

}  // namespace wn
