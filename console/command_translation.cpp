#include "console/command_translation.h"

#include <vector>

#include "console/console_context.h"
#include "console/download_security.h"
#include "console/external.h"
#include "terminal/capture.h"
#include "terminal/line_input.h"
#include "terminal/prompts.h"
#include "util/dos_file_layer.h"
#include "util/numbers.h"
#include "util/strings.h"
#include "util/text_file.h"

namespace wn {
namespace {

constexpr size_t kMaxLine = 129;
constexpr size_t kMaxCommand = 128;
constexpr std::string_view kDisplay = "DISP-";
constexpr std::string_view kExecute = "EXEC-";

bool ends_word(char c) { return static_cast<uint8_t>(c) <= ' ' || c == ';' || c == ','; }

// The word at the start of s, removed from s with the one character that ends it.
std::string take_word(std::string& s) {
  size_t end = 0;
  while (end < s.size() && !ends_word(s[end])) ++end;
  std::string word = s.substr(0, end);
  s.erase(0, end < s.size() ? end + 1 : end);
  trim_left(s);
  return word;
}

// A line of at most kMaxLine characters; the rest of a longer one is
// passed over rather than read as a line of its own.
std::string read_line_cut(ConsoleContext& d, TextFile& f) {
  std::string line;
  while (!text_at_end(d, f)) {
    const auto c = static_cast<char>(read_text_char(d, f));
    if (c == '\n') break;
    if (c == '\r') continue;
    if (line.size() < kMaxLine) line += c;
  }
  return line;
}

std::optional<std::string> find_translation(ConsoleContext& d, const std::string& name) {
  std::string file = name;
  if (!d.host.caller_language.empty() && dos_file_exists(d, name + d.host.caller_language))
    file = name + d.host.caller_language;
  if (!dos_file_exists(d, file)) return std::nullopt;
  TextFile f;
  assign_text_file(d, f, file);
  if (open_text_read(d, f) != 0) return std::nullopt;
  std::optional<std::string> found;
  while (!text_at_end(d, f)) {
    auto line = parse_translation_line(read_line_cut(d, f));
    if (!line || d.host.security < line->level || line->word != d.in.input_word) continue;
    if (d.capture.on) {
      write_capture(d, "[xlat: from=" + d.in.input_word + " to=" + line->translation + " " +
                           d.in.command_buffer + "]\r\n");
    }
    found = line->translation;
    break;
  }
  close_text(d, f);
  return found;
}

void display_request(ConsoleContext& d, std::string rest) {
  std::string name = take_word(rest);
  show_requested_file(d, name);
  if (d.out.line_count >= kLineStopped) press_enter(d);
  d.in.input_word = rest;
}

// The sysop's command with the caller's further words, which reach the
// program as arguments only.
void execute_request(ConsoleContext& d, const std::string& translation) {
  std::string caller = d.in.command_buffer;
  std::erase_if(caller, [](char c) { return c == '<' || c == '>' || c == '|'; });
  // The whole is cut to 128 as one text; what is left of the caller's part
  // stays apart from the sysop's.
  std::string whole = cut(translation + " " + caller, kMaxCommand);
  ExternalCommand command;
  command.line = whole.substr(kExecute.size());
  command.program = whole.substr(kExecute.size(), translation.size() - kExecute.size());
  d.in.command_buffer = "/";
  run_external(d, command);
  d.in.input_word = "/";
}

}  // namespace

std::optional<TranslationLine> parse_translation_line(std::string_view text) {
  std::string line(text.substr(0, text.find(';')));
  trim_left(line);
  trim_right(line);
  if (line.empty()) return std::nullopt;
  TranslationLine t;
  t.level = text_to_int(take_word(line));
  t.word = take_word(line);
  t.translation = line;
  return t;
}

void translate_command(ConsoleContext& d, const std::string& file_name) {
  next_input_word(d);
  if (!d.in.input_word.empty() && !file_name.empty()) {
    if (auto translation = find_translation(d, file_name)) {
      d.in.input_word = *translation;
      if (translation->starts_with(kDisplay)) {
        display_request(d, translation->substr(kDisplay.size()));
      } else if (translation->starts_with(kExecute)) {
        execute_request(d, *translation);
      }
    }
  }
  push_back_word(d.in);
}

}  // namespace wn
