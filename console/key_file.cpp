#include "console/key_file.h"

#include "console/console_context.h"
#include "terminal/colour.h"
#include "terminal/keys.h"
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

// One line typed at the local keyboard, echoed on the local screen; keys
// the sysop typed ahead (kept in key_stash while output went out) come
// first. ESC, a keyboard that has gone, or a long silence give an empty
// answer.
std::string local_answer(ConsoleContext& d) {
  std::string answer;
  int idle = 0;
  while (idle < kIdleSeconds) {
    uint8_t key = 0;
    if (!d.out.key_stash.empty()) {
      key = static_cast<uint8_t>(d.out.key_stash.front());
      d.out.key_stash.erase(0, 1);
      if (key == 0) continue;
    } else if (!d.keyboard.wait_key(kWaitMs)) {
      if (d.keyboard.fd() < 0) return {};
      ++idle;
      continue;
    } else {
      key = d.keyboard.read_key();
    }
    idle = 0;
    if (key == 0) {
      d.keyboard.read_key();  // extended keys mean nothing here
      continue;
    }
    if (key == '\r') break;
    if (key == kKeyEsc) return {};
    if (key == kKeyBackspace || key == kKeyDelete) {
      if (!answer.empty()) {
        answer.pop_back();
        write_local(d, "\b \b");
      }
      continue;
    }
    if (key < ' ' || key == kKeyNone || answer.size() >= kMaxName) continue;
    answer += static_cast<char>(key);
    write_local(d, std::string(1, static_cast<char>(key)));
  }
  return answer;
}

}  // namespace

// The question is asked at the local keyboard only: which file feeds keys
// to the door is the sysop's business, and a caller must not be able to
// answer it. The caller's screen is the one the question leaves behind,
// without it: a new line, erased again, in the default colour.
void choose_key_file(ConsoleContext& d) {
  new_line(d);
  write_local(d, "\x1b[1;33mInput from what file: \x1b[1;32m(Enter)=none? \x1b[0m");
  std::string name = local_answer(d);
  write_local(d, "\r\x1b[K");
  send_default_colour(d);
  d.out.line_count = 1;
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
