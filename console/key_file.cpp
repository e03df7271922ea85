#include "console/key_file.h"

#include "console/console_context.h"
#include "terminal/output.h"
#include "util/dos_file_layer.h"
#include "util/strings.h"
#include "util/text_file.h"

namespace wn {
namespace {

constexpr size_t kMaxName = 64;
constexpr int kWaitMs = 1000;
// A question nobody answers is given up after this many quiet seconds.
constexpr int kIdleSeconds = 120;

// One line typed at the local keyboard, echoed on the local screen. ESC,
// a keyboard that has gone, or a long silence give an empty answer.
std::string local_answer(ConsoleContext& d) {
  std::string answer;
  int idle = 0;
  while (idle < kIdleSeconds) {
    if (!d.keyboard.wait_key(kWaitMs)) {
      if (d.keyboard.fd() < 0) return {};
      ++idle;
      continue;
    }
    idle = 0;
    const uint8_t key = d.keyboard.read_key();
    if (key == 0) {
      d.keyboard.read_key();  // extended keys mean nothing here
      continue;
    }
    if (key == '\r') break;
    if (key == 27) return {};
    if (key == 8 || key == 127) {
      if (!answer.empty()) {
        answer.pop_back();
        write_local(d, "\b \b");
      }
      continue;
    }
    if (key < ' ' || key == 255 || answer.size() >= kMaxName) continue;
    answer += static_cast<char>(key);
    write_local(d, std::string(1, static_cast<char>(key)));
  }
  write_local(d, "\r\n");
  return answer;
}

}  // namespace

void choose_key_file(ConsoleContext& d) {
  write_local(d, "\r\n\x1b[1;33mInput from what file: \x1b[1;32m(Enter)=none? \x1b[0m");
  std::string name = local_answer(d);
  trim_left(name);
  trim_right(name);
  upper_case(name);
  if (name.empty()) return;
  if (!dos_file_exists(d, name)) return;
  assign_text_file(d, d.in.key_file, name);
  if (open_text_read(d, d.in.key_file) != 0) d.in.key_file.mode = TextMode::closed;
  d.in.command_buffer.clear();
}

}  // namespace wn
