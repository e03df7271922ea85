/*
 * Reads one text file at a time through the state in d.reader. openfile attaches a large buffer,
 * the readers take lines or fields from one shared position, and closefile gives the buffer back.
 * The line readers build on read_line, while read_field works on single characters.
 */
#include "util/text_reader.h"

#include "util/heap_strings.h"
#include "util/memory_blocks.h"
#include "util/numbers.h"
#include "util/strings.h"
#include "util/text_file.h"
#include "util/util_context.h"

namespace wn {
namespace {

const std::string kEndMark(1, '\x1a');

bool file_open(UtilContext& d) { return d.reader.buffer != nullptr; }

}  // namespace

void openfile(UtilContext& d, std::string_view name) {
  TextReaderState& r = d.reader;
  std::string n(name.substr(0, 65));
  if (n.empty()) {
    r.openfile_ok = false;
    return;
  }
  if (file_open(d)) {
    d.log("?READBAS: openfile " + n + " during " + r.reader_file_name + "!", true);
    // Must come before assign_text_file, which sets the handle to -1 without closing it.
    closefile(d);  // the new file takes the old one's place
  }
  r.reader_file_name = n.substr(0, 50);
  assign_text_file(d, r.file, n);
  r.openfile_ok = open_text_read(d, r.file) == 0;
  if (!r.openfile_ok) return;
  // Taken only after a successful open, because file_open treats a non-null buffer as an open
  // file.
  dos_getmem(d, r.buffer, static_cast<uint16_t>(kReaderBufferSize));
  set_text_buffer(r.file, r.buffer, kReaderBufferSize);
}

void closefile(UtilContext& d) {
  TextReaderState& r = d.reader;
  if (!file_open(d)) return;
  close_text(d, r.file);
  // Detached before the block is freed, so that the file does not keep a pointer into it.
  set_text_buffer(r.file, nullptr, 0);
  dos_freemem(d.memory, r.buffer);
}

bool at_end(UtilContext& d) { return !file_open(d) || text_at_end(d, d.reader.file); }

// size is one more than the characters returned, so 10 gives at most 9. The part cut off is
// already consumed: of a 40-character line the other 31 are gone.
std::string read_line(UtilContext& d, size_t size) {
  if (at_end(d)) return cut(kEndMark, size == 0 ? 0 : size - 1);
  return cut(read_text_line(d, d.reader.file, kMaxString), size == 0 ? 0 : size - 1);
}

std::string read_line_nocomment(UtilContext& d, size_t size) {
  std::string line = read_line(d, size);
  // Trimming would drop the end mark, code 26, and leave what looks like an empty line.
  if (line != kEndMark) strip_comment(line, d.reader.comment_char);
  return line;
}

void strip_comment(std::string& text, char comment_char) {
  trim_left(text);
  size_t at = text.find(comment_char);
  if (at == std::string::npos) return;
  text.resize(at);
  trim_right(text);
}

int16_t read_int_line(UtilContext& d) {
  auto v = parse_setting_number(read_line(d, 10));
  return v && *v >= -32768 && *v <= 32767 ? static_cast<int16_t>(*v) : 0;
}

int32_t read_long_line(UtilContext& d) {
  return parse_setting_number(read_line(d, 10)).value_or(0);
}

bool read_flag_line(UtilContext& d) {
  std::string line = read_line(d, 256);
  return !line.empty() && (line[0] == '-' || line[0] == 'Y');
}

void read_string_line(UtilContext& d, std::string& heap_string) {
  savestr(heap_string, read_line(d, kMaxString));
}

void skip_line(UtilContext& d) { d.reader.skipped_line = read_line_nocomment(d, kMaxString); }

void skip_lines(UtilContext& d, int count) {
  for (int i = 0; i < count; ++i) skip_line(d);
}

std::string read_field(UtilContext& d, size_t max_length) {
  if (at_end(d)) return kEndMark;
  TextFile& f = d.reader.file;
  uint8_t c = read_text_char(d, f);
  for (;;) {
    while (c == ' ') c = read_text_char(d, f);
    // Tested at the start of a field, so after a comma too: with # as comment_char, a,#x followed
    // by a line b yields a, then b.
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
      // At max_length 3, abcde is kept as abe.
      field.back() = static_cast<char>(c);
    }
    c = read_text_char(d, f);
  }
  // Left unread, the line feed would come back as an empty field on the next call.
  if (c == '\r' && peek_text_char(d, f) == '\n') read_text_char(d, f);
  return field;
}

std::string read_path_field(UtilContext& d) {
  std::string field = read_field(d, 65);
  upper_case(field);
  if (!field.empty() && field.back() == '\\') field.pop_back();
  return field;
}

int16_t read_int_field(UtilContext& d) { return text_to_int(read_field(d, 10)); }

}  // namespace wn
