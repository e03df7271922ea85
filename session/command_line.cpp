#include "session/command_line.h"

#include "platform/caller_line.h"
#include "platform/environment.h"
#include "platform/std_streams.h"

namespace wn {
namespace {

constexpr const char* kSettings =
    "Settings (environment):\n"
    "  DOSDRIVE_X  the directory that stands for drive X:\n"
    "  COMDEV      the caller's line: a device path, fd:N, or stdio (unset: /dev/ttyS<port-1>)\n"
    "  LPTn        the file or device printer n writes to\n";

// A standard stream that is not the caller's line: itself, else the other
// one, else none.
bool usable(platform::StdStream s) {
  const std::string comdev = platform::get_env("COMDEV").value_or("");
  return !platform::reaches_line(platform::fd_of(s), comdev);
}

void tell(platform::StdStream first, std::string_view text) {
  using platform::StdStream;
  const StdStream other = first == StdStream::output ? StdStream::error : StdStream::output;
  if (usable(first))
    platform::write_standard(first, text);
  else if (usable(other))
    platform::write_standard(other, text);
}

// The door's CR LF lines as the Linux streams write them.
std::string linux_lines(std::string s) {
  std::erase(s, '\r');
  return s;
}

}  // namespace

std::string usage_text() {
  return "\r\n"
         "Usage:   WALLNOTE CONFIG_FILE SYSTEM_DIR [LOCAL]\r\n"
         "Example: WALLNOTE WALLNOTE.CNF D:\\PCB2 LOCAL\r\n";
}

bool answer_information_word(const std::vector<std::string>& args, std::string_view title) {
  if (args.empty()) return false;
  if (args[0] == "--version") {
    tell(platform::StdStream::output, std::string(title) + "\n");
    return true;
  }
  if (args[0] == "--help") {
    tell(platform::StdStream::output, linux_lines(usage_text()).substr(1) + "\n" + kSettings);
    return true;
  }
  return false;
}

void usage_to_standard_error() {
  if (usable(platform::StdStream::error))
    platform::write_standard(platform::StdStream::error, linux_lines(usage_text()));
}

}  // namespace wn
