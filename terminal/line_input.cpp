#include "terminal/line_input.h"

#include <algorithm>
#include <string_view>

#include "terminal/colour.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/terminal_context.h"
#include "terminal/warnings.h"
#include "util/numbers.h"
#include "util/strings.h"

namespace wn {

namespace {

constexpr size_t kMaxWord = 128;

// The prompt shown again after an abort or a warning: a carriage return,
// then the prompt as it was sent.
void redisplay_prompt(TerminalContext& d, const std::string& prompt) {
  d.out.key_stash.clear();
  send_char(d, '\r');
  send_raw(d, prompt);
  d.out.line_count = 1;
}

// Adds a typed character to the answer; returns the key the loop sees
// afterwards ('.' without echo, Enter when auto-enter fills the field).
uint8_t add_char(TerminalContext& d, std::string& s, size_t max, uint8_t c, bool echo,
                 bool auto_enter) {
  if (!filter_input_char(c, d.host.pcb.keep_all_input)) return c;
  // A full field stores nothing and returns the key unchanged, so auto-enter fires only on the
  // character that fills the field.
  if (s.size() >= max) {
    send_text(d, std::string_view("\x07\x18\x08 \x08", 5));
    return c;
  }
  if (d.screen.cursor_column() > 79) new_line(d);
  s.push_back(static_cast<char>(c));
  // The dot replaces c only after the real character is stored, so s keeps what was typed.
  if (!echo) c = '.';
  send_char(d, static_cast<char>(c));
  if (auto_enter && s.size() >= max) c = kKeyEnter;
  return c;
}

void rub_out(TerminalContext& d, size_t count) {
  for (size_t i = 0; i < count; ++i) send_text(d, "\x08 \x08");
}

// The answer so far shown after its prompt (the prompt again first when
// output has run on since it).
void begin_answer(TerminalContext& d, const std::string& prompt, const std::string& s) {
  d.out.cursor_moved = false;
  if (d.out.line_count > kLineRedisplay) redisplay_prompt(d, prompt);
  d.out.line_count = 1;
  send_default_colour(d);
  send_raw(d, s);
  if (d.host.pcb.multi_node) d.on_input_idle();
}

// After an abort: the prompt and the answer so far again.
void show_answer_again(TerminalContext& d, const std::string& prompt, const std::string& s) {
  redisplay_prompt(d, prompt);
  send_default_colour(d);
  send_raw(d, s);
}

// What a key does to the answer; returns the key the loop sees afterwards
// (Enter ends the line).
uint8_t edit_answer(TerminalContext& d, std::string& s, size_t limit, uint8_t key, bool echo,
                    bool auto_enter) {
  switch (key) {
    case kKeyEnter:
    case kKeyLineFeed:
    case kKeyNone: return key;
    case kKeyEsc:
      if (d.host.pcb.esc_in_autoenter && auto_enter) return add_char(d, s, limit, key, echo, true);
      rub_out(d, s.size());
      s.clear();
      return key;
    case kKeyTab:
      // To the next multiple of four, within the field.
      key = add_char(d, s, limit, ' ', echo, auto_enter);
      while (key != kKeyEnter && s.size() < limit && s.size() % 4 != 0)
        key = add_char(d, s, limit, ' ', echo, auto_enter);
      return key;
    case kKeyBackspace:
    case kKeyDelete:
      if (!s.empty()) {
        s.pop_back();
        send_text(d, "\x08 \x08");
      }
      return key;
    case kKeyAborted: abort_output(d); return key;
    default:
      if (key >= 32) return add_char(d, s, limit, key, echo, auto_enter);
      // A brief flash of three arrows.
      send_text(d, "\x18\x18\x18\x08\x08\x08   \x08\x08\x08");
      return key;
  }
}

}  // namespace

// Of the control characters, 8, 9, 13, 27 to 29 and 31 pass; above 127, only 169 to 223 and 247 to
// 250 do.
bool filter_input_char(uint8_t c, bool keep_all_input) {
  if (keep_all_input) return true;
  if (c <= 7 || (c >= 10 && c <= 12) || (c >= 14 && c <= 26) || c == 30) return false;
  if ((c >= 128 && c <= 168) || (c >= 224 && c <= 246) || c >= 251) return false;
  return true;
}

bool input_line(TerminalContext& d, std::string& s, int max, bool echo, bool auto_enter) {
  const size_t limit = static_cast<size_t>(std::clamp(max, 0, static_cast<int>(kMaxString)));
  if (s.size() > limit) s.resize(limit);

  const std::string prompt = d.out.current_line;
  begin_answer(d, prompt, s);
  uint8_t key = 0;
  do {
    auto_disconnect_warning(d);
    if (d.out.line_count >= kLineAborted) show_answer_again(d, prompt, s);
    key = get_key(d);
    send_default_colour(d);
    if (key == kKeyCallEnding) {
      check_carrier(d);
      s.assign(1, static_cast<char>(kKeyCallEnding));
      return false;
    }
    key = edit_answer(d, s, limit, key, echo, auto_enter);
    // An ending call ends the line at the next key, once the bytes the
    // caller sent before going are taken.
  } while (key != kKeyEnter);

  std::string line = prompt + s;
  if (line.size() > kMaxString) line.resize(kMaxString);
  d.out.current_line = line;
  d.out.cursor_moved = false;
  return true;
}

bool input_line_plain(TerminalContext& d, std::string& s, int max) {
  s.clear();
  return input_line(d, s, max, true, false);
}

void input_command(TerminalContext& d, int16_t erase) {
  input_line_plain(d, d.in.command_buffer, static_cast<int>(kMaxString));
  upper_case(d.in.command_buffer);
  if (erase > 0) {
    // The size is taken before the suffix is cut, so the erasure covers everything typed.
    erase_input_line(d, static_cast<int16_t>(d.in.command_buffer.size()));
  } else {
    new_line(d);
  }
  std::string& buf = d.in.command_buffer;
  size_t at = buf.find(" NS");
  if (at == std::string::npos) at = buf.find(";NS");
  // The match must end the buffer: "R;NS" has it at 1, and 1 + 3 is the size 4, leaving "R".
  if (at != std::string::npos && at + 3 == buf.size()) {
    buf.resize(at);
    d.out.line_count = kLineNonStop;
  }
}

void next_input_word(TerminalContext& d) {
  if (d.out.line_count >= kLineStopped && d.out.line_count <= kLineStoppedLast)
    d.out.line_count = 1;
  std::string& buf = d.in.command_buffer;
  trim_left(buf);
  trim_right(buf);
  size_t end = 0;
  while (end < buf.size()) {
    auto c = static_cast<uint8_t>(buf[end]);
    if (c <= 32 || c == ';' || c == ',') break;
    ++end;
  }
  d.in.input_word = buf.substr(0, std::min(end, kMaxWord));
  // One separator goes with the word: "Y;NS" gives "Y" and leaves "NS", while "A;;B" yields an
  // empty word in between. A word over 128 characters is removed whole, though only its first 128
  // are kept.
  buf.erase(0, std::min(end + 1, buf.size()));
  d.in.input_value = text_to_int(d.in.input_word);
}

// The original separator is not restored: "Y" and "NS" rejoin as "Y NS". If the line is too long,
// its tail is lost, not the word put back.
void push_back_word(InputState& in) {
  if (in.input_word.empty()) return;
  std::string line = in.input_word + " " + in.command_buffer;
  trim_right(line);
  if (line.size() > kMaxString) line.resize(kMaxString);
  in.command_buffer = line;
}

}  // namespace wn
