/*
 * Reads text files by whole lines or by comma-separated fields, one file at a time. Opening,
 * reading and closing share the state in d.reader, where a buffer that is not null marks an open
 * file. At the end, or with no file open, reads give the end mark 0x1A instead of failing. The
 * number, flag and path readers fetch their text through read_line or read_field and then convert
 * it.
 */
#include "terminal/text_reader.h"

#include "host/caller_log.h"
#include "util/door.h"
#include "util/heap_strings.h"
#include "util/memory_blocks.h"
#include "util/numbers.h"
#include "util/strings.h"
#include "util/text_file.h"

namespace wn {
namespace {

const std::string kEndMark(1, '\x1a');

bool file_open(Door& d) { return d.reader.buffer != nullptr; }

// size is one more than the longest text kept: 10 leaves 9 characters, and 0 or 1 leaves none, not
// even the end mark.
std::string cut_to_size(std::string s, size_t size) {
  s.resize(std::min(s.size(), size == 0 ? 0 : size - 1));
  return s;
}

}  // namespace

void openfile(Door& d, std::string_view name) {
  TextReaderState& r = d.reader;
  std::string n(name.substr(0, 65));
  if (n.empty()) {
    r.openfile_ok = false;
    return;
  }
  if (file_open(d)) {
    log_line(d, "?READBAS: openfile " + n + " during " + r.reader_file_name + "!", true);
    closefile(d);  // the new file takes the old one's place
  }
  r.reader_file_name = n.substr(0, 50);
  assign_text_file(d, r.file, n);
  r.openfile_ok = open_text_read(d, r.file) == 0;
  // No buffer is taken on failure, so at_end holds and a file that would not open reads like an
  // empty one.
  if (!r.openfile_ok) return;
  dos_getmem(d, r.buffer, static_cast<uint16_t>(kReaderBufferSize));
  set_text_buffer(r.file, r.buffer, kReaderBufferSize);
}

void closefile(Door& d) {
  TextReaderState& r = d.reader;
  if (!file_open(d)) return;
  close_text(d, r.file);
  // The file must let go of the buffer before its memory is given back.
  set_text_buffer(r.file, nullptr, 0);
  dos_freemem(d, r.buffer);
}

bool at_end(Door& d) { return !file_open(d) || text_at_end(d, d.reader.file); }

std::string read_line(Door& d, size_t size) {
  if (at_end(d)) return cut_to_size(kEndMark, size);
  return cut_to_size(read_text_line(d, d.reader.file, 255), size);
}

std::string read_line_nocomment(Door& d, size_t size) {
  std::string line = read_line(d, size);
  if (line != kEndMark) strip_comment(d, line);
  return line;
}

// Blanks at the end go only when a comment is cut. With ; as comment_char, "ab  ;c" becomes "ab",
// but "ab  " keeps its blanks.
void strip_comment(Door& d, std::string& text) {
  trim_left(text);
  size_t at = text.find(d.reader.comment_char);
  if (at == std::string::npos) return;
  text.resize(at);
  trim_right(text);
}

int16_t read_int_line(Door& d) {
  auto v = parse_setting_number(read_line(d, 10));
  // A value beyond 16 bits gives 0 instead of wrapping: 40000 does not turn into -25536.
  return v && *v >= -32768 && *v <= 32767 ? static_cast<int16_t>(*v) : 0;
}

int32_t read_long_line(Door& d) { return parse_setting_number(read_line(d, 10)).value_or(0); }

bool read_flag_line(Door& d) {
  std::string line = read_line(d, 256);
  return !line.empty() && (line[0] == '-' || line[0] == 'Y');
}

void read_string_line(Door& d, std::string& heap_string) { savestr(heap_string, read_line(d, 255)); }

// The skipped line replaces whatever input_word held.
void skip_line(Door& d) { d.in.input_word = read_line_nocomment(d, 255); }

void skip_lines(Door& d, int count) {
  for (int i = 0; i < count; ++i) skip_line(d);
}

std::string read_field(Door& d, size_t max_length) {
  if (at_end(d)) return kEndMark;
  TextFile& f = d.reader.file;
  uint8_t c = read_text_char(d, f);
  for (;;) {
    while (c == ' ') c = read_text_char(d, f);
    // Comments are recognised only where a field begins; later on the character belongs to the
    // field.
    if (c != static_cast<uint8_t>(d.reader.comment_char)) break;
    while (c != '\n' && c != 26) c = read_text_char(d, f);
    if (c == 26) break;
    c = read_text_char(d, f);
  }
  std::string field;
  // A bare line feed ends a field too, for files with Linux line ends.
  while (c != ',' && c != '\r' && c != '\n' && c != 26) {
    if (field.size() < max_length) {
      field += static_cast<char>(c);
    } else if (!field.empty()) {
      // An overlong field keeps its last character in the final place: "abcdef" with max_length 4
      // gives "abcf".
      field.back() = static_cast<char>(c);
    }
    c = read_text_char(d, f);
  }
  // A line feed left behind would be read as an empty field next time.
  if (c == '\r' && peek_text_char(d, f) == '\n') read_text_char(d, f);
  return field;
}

std::string read_path_field(Door& d) {
  std::string field = read_field(d, 65);
  upper_case(field);
  // A root loses its backslash as well: "C:\" gives "C:".
  if (!field.empty() && field.back() == '\\') field.pop_back();
  return field;
}

int16_t read_int_field(Door& d) { return text_to_int(read_field(d, 10)); }

}  // namespace wn
