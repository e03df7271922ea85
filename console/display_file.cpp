// Display files: the best variant for the caller (security level, colour
// graphics, language), read a block at a time, colour codes converted,
// macros expanded, sent line by line with paging; help files with topics.

#include "console/display_file.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "console/console_context.h"
#include "console/status_line.h"
#include "serial/serial_port.h"
#include "terminal/caller_log.h"
#include "terminal/colour.h"
#include "terminal/line_input.h"
#include "terminal/macros.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "util/dos_file_layer.h"
#include "util/memory_blocks.h"
#include "util/numbers.h"
#include "util/paths.h"
#include "util/strings.h"

namespace wn {
namespace {

constexpr int kModeLogoff = 2;
constexpr int kModeHelp = 4;
constexpr int kModeResult = 5;
constexpr size_t kMaxName = 50;
constexpr size_t kMaxTopic = 40;
constexpr size_t kMaxLine = 250;

// The caller's security as at least three digits, at most four kept.
std::string security_text(const ConsoleContext& d) {
  // Security 20 gives "020", since the file name form needs three characters to put in place.
  std::string sec = int_to_text(d.host.security);
  while (sec.size() < 3) sec.insert(sec.begin(), '0');
  return cut(sec, 4);
}

// One suffix: the security form first when the base name allows it, then
// the name itself.
std::string find_with_suffix(ConsoleContext& d, const std::string& name, const std::string& suffix,
                             const std::string& sec) {
  std::string full = name + suffix;
  size_t slash = full.find_last_of("\\/:");
  size_t base_start = slash == std::string::npos ? 0 : slash + 1;
  // Searching from the base name keeps a dot in a directory name from being taken for the
  // extension.
  size_t dot = full.find('.', base_start);
  size_t base_end = dot == std::string::npos ? full.size() : dot;
  // The suffix is already part of the name here, so a graphics "G" raises the length the base must
  // exceed by one.
  size_t k = !suffix.empty() && suffix[0] == 'G' ? 4 : 3;
  size_t base_len = base_end - base_start;
  // The length test comes first and guarantees that a third character exists. A digit there rules
  // the security form out.
  if (base_len > k && static_cast<uint8_t>(full[base_start + 2]) > '9') {
    std::string secure = full;
    // The digits overwrite the first three characters instead of being added: WELCOME at security
    // 20 is looked for as 020COME.
    secure.replace(base_start, 3, sec.substr(0, 3));
    secure = cut(secure, kMaxName);
    if (dos_file_exists(d, secure)) return secure;
  }
  full = cut(full, kMaxName);
  if (dos_file_exists(d, full)) return full;
  return {};
}

// Tries graphics with language, graphics, language, then the plain name, and the first file found
// wins. Within each step the security form goes first, so a graphics file without it still beats a
// plain one with it. Returns an empty string when nothing exists.
std::string find_variant(ConsoleContext& d, const std::string& name) {
  std::string sec = security_text(d);
  std::vector<std::string> suffixes;
  if (d.host.graphics_on) {
    suffixes.push_back("G" + d.host.caller_language);
    suffixes.push_back("G");
  }
  suffixes.push_back(d.host.caller_language);
  suffixes.push_back("");
  for (const auto& suffix : suffixes) {
    std::string found = find_with_suffix(d, name, suffix, sec);
    if (!found.empty()) return found;
  }
  return {};
}

// The state of one file being shown. It borrows the handle and the buffer; display_file closes and
// frees them after run().
struct Showing {
  Showing(ConsoleContext& door, int h, int m, std::span<uint8_t> b)
      : d(door), handle(h), mode(m), buffer(b) {}

  ConsoleContext& d;
  int handle;
  int mode;
  std::span<uint8_t> buffer;
  size_t fill = 0;
  size_t pos = 0;
  std::string line;
  int lines = 0;
  bool macros_on = true;
  // False only while a help topic is being searched for; lines are then read but not shown.
  bool in_topic = true;
  std::string topic;
  bool stop = false;
  bool restart = false;  // read the file again from its start

  // Emptying the buffer matters as much as the seek: otherwise next_byte would go on with the old
  // block.
  void rewind() {
    dos_seek(d, handle, 0, DosSeek::from_start);
    fill = pos = 0;
  }

  // Sends a result-file line word by word, file names without directories.
  void send_result_line() {
    // One separator for the path test below, so a word such as UP/A.ZIP is stripped too.
    for (char& c : line)
      if (c == '/') c = '\\';
    line += ' ';
    if (macros_on) expand_macros(d, line);
    size_t start = 0;
    while (start < line.size()) {
      size_t end = line.find(' ', start);
      end = end == std::string::npos ? line.size() : end + 1;
      std::string word = line.substr(start, end - start);
      if (word.find_first_of("\\:") != std::string::npos) {
        // The blank is set aside while the path is stripped and put back after, which keeps the
        // words apart.
        bool blank = !word.empty() && word.back() == ' ';
        if (blank) word.pop_back();
        word = strip_path(word) + (blank ? " " : "");
      }
      send_raw(d, word);
      start = end;
    }
    new_line(d);
    line.clear();
  }

  void help_step(const std::string& text) {
    if (!in_topic) {
      // The topic matches as a prefix: DOWN finds ":DOWNLOAD", and the full heading then becomes
      // the current topic for the next prompt.
      if (!text.empty() && text[0] == ':' && text.compare(1, topic.size(), topic) == 0 &&
          text.size() >= topic.size() + 1) {
        in_topic = true;
        topic = cut(text.substr(1), kMaxTopic);
      }
      return;
    }
    // Must be tested before the single "~", which would match these lines too.
    if (text.rfind("~~", 0) == 0) {
      press_enter(d);
      topic.clear();
      restart = true;
      return;
    }
    if (!text.empty() && text[0] == '~') {
      prompt_none(d, topic.empty() ? std::string("Topic:") : "[" + topic + "] Subtopic:");
      std::string answer = d.in.command_buffer;
      trim_right(answer);
      trim_left(answer);
      if (answer.empty() || d.host.call_ending) {
        stop = true;
        return;
      }
      upper_case(answer);
      // Subtopics are looked up under their parent: FILES answered with COPY searches for a
      // heading starting with "FILES COPY".
      topic = cut(topic.empty() ? answer : topic + " " + answer, kMaxTopic);
      d.in.command_buffer.clear();
      in_topic = false;
      // The search starts over from the top, because the heading may lie before this point.
      restart = true;
      return;
    }
    // A further heading is hidden but does not end the text; display runs on until a "~" line.
    if (!text.empty() && text[0] == ':') return;
    display_text(d, text);
  }

  void flush() {
    // Help text keeps its macros here, since help_step must see the line as written and passes it
    // to display_text.
    if (macros_on && mode != kModeHelp) expand_macros(d, line);
    std::string text;
    text.swap(line);
    if (text == "$NOMACS$") {
      // A toggle: a second such line turns expansion on again.
      macros_on = !macros_on;
      return;
    }
    if (text == "$HELPFILE$") {
      mode = kModeHelp;
      return;
    }
    if (mode == kModeHelp) {
      help_step(text);
    } else {
      send_raw(d, text);
    }
  }

  void end_of_line() {
    ++lines;
    // The pending line is dropped, and stop keeps run() from flushing it at the end.
    if (more_check(d)) {
      stop = true;
      line.clear();
      return;
    }
    switch (mode) {
      case kModeLogoff:
        if (!line.empty() && line[0] == ';') line[0] = ' ';
        display_text(d, line);
        new_line(d);
        line.clear();
        break;
      case kModeResult: send_result_line(); break;
      default:
        flush();
        // Also after a "~~" pause or an empty topic answer: the next line
        // starts on a line of its own.
        if (in_topic) new_line(d);
        break;
    }
  }

  // Next byte of the file, or -1 at its end.
  int next_byte() {
    if (pos >= fill) {
      int got = dos_read(d, handle, buffer);
      // A read error counts as the end of the file.
      if (got <= 0) return -1;
      fill = static_cast<size_t>(got);
      pos = 0;
    }
    return buffer[pos++];
  }

  void run() {
    for (;;) {
      d.out.current_colour.clear();
      int b = next_byte();
      // Byte 26 is Ctrl-Z, the DOS end-of-text mark; nothing after it is shown.
      if (b < 0 || b == 26) {
        // The topic was never found: say so, then show the file from its start with no topic,
        // which brings up its opening text.
        if (mode == kModeHelp && !in_topic) {
          send_line(d, "Sorry, help topic not available.");
          rewind();
          topic.clear();
          in_topic = true;
          line.clear();
          continue;
        }
        break;
      }
      if (b == '\r') continue;
      if (b == '\n') {
        end_of_line();
      } else {
        line += static_cast<char>(b);
        size_t n = line.size();
        // Tested after every byte, so the code is replaced as soon as its fourth character
        // arrives, even when two blocks split it.
        if (n >= 4 && line[n - 4] == '@' && line[n - 3] == 'X') {
          std::string code = line.substr(n - 4);
          line.resize(n - 4);
          line += colour_code_sequence(d, code);
        }
        // A line over 250 characters goes out in pieces without a line break between them, which
        // bounds the memory a file without line feeds can take.
        if (line.size() > kMaxLine) {
          if (more_check(d)) break;
          flush();
        }
      }
      if (stop || d.host.call_ending) break;
      // Done here rather than in help_step, so the line handling has finished before the position
      // moves.
      if (restart) {
        restart = false;
        rewind();
        line.clear();
      }
    }
    // Sends a last line that has no line feed.
    if (!stop) flush();
  }
};

}  // namespace

void display_file(ConsoleContext& d, const std::string& name, int mode) {
  // Nothing reaches a caller whose call is ending, not even a file's first byte.
  if (name.empty() || d.host.call_ending) return;
  std::string found = find_variant(d, name);
  if (found.empty()) return;
  // The caller stopped the listing, the time is up, or a full page asks
  // the More question before the file's first line.
  if (more_check(d)) return;
  int handle = dos_open(d, found, DosAccess::read);
  if (handle < 0) return;
  const OutputBatch batch(d);  // large writes on the polled path too
  send_default_colour(d);
  // At most a quarter of the largest free block, leaving room for others: 10000 free gives 2500.
  // The 4096 limit also keeps the size within 16 bits.
  uint32_t size = std::min<uint32_t>(dos_largest_block(d.memory) / 4, 4096);
  if (size < 1) {
    dos_close(d, handle);
    log_line(d, "Can't allocate DISPLAY_FILE buffer!", true);
    return;
  }
  uint8_t* block = nullptr;
  dos_getmem(d, block, static_cast<uint16_t>(size));
  Showing s(d, handle, mode, std::span<uint8_t>(block, size));
  // Words already typed after the help command pick the topic, so the text before its heading is
  // skipped.
  if (mode == kModeHelp && !d.in.command_buffer.empty()) {
    s.topic = cut(d.in.command_buffer, kMaxTopic);
    s.in_topic = false;
  }
  s.run();
  dos_close(d, handle);
  dos_freemem(d.memory, block);
  draw_status_line(d, StatusMode::normal);
  // An abort ends this file only; without the reset it would carry over to the output that
  // follows.
  if (d.out.line_count >= kLineAborted) d.out.line_count = 1;
}

void show_named_file(ConsoleContext& d, const std::string& name) { display_file(d, name, 1); }
void show_help_file(ConsoleContext& d, const std::string& name) {
  display_file(d, name, kModeHelp);
}

void show_result_file(ConsoleContext& d) {
  if (d.host.result_file.empty() || !dos_file_exists(d, d.host.result_file)) return;
  beep(d);
  display_file(d, d.host.result_file, kModeResult);
  // Deleted after display_file has closed it, and also when the caller stopped the listing, so a
  // result is offered once.
  dos_delete(d, d.host.result_file);
  new_line(d);
}

}  // namespace wn
