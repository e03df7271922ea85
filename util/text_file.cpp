#include "util/text_file.h"

#include "util/dos_file_layer.h"
#include "util/strings.h"
#include "util/util_context.h"

namespace wn {
namespace {

constexpr uint8_t kCtrlZ = 26;

// The name up to its first zero byte.
std::string_view open_name(const TextFile& f) {
  std::string_view n = f.name;
  return n.substr(0, n.find('\0'));
}

// The failed open's DOS code (never 0).
int open_result(UtilContext& d, TextFile& f) {
  f.pos = f.end = 0;
  if (f.handle != -1) return 0;
  f.mode = TextMode::closed;
  return d.util.last_dos_error ? d.util.last_dos_error : 2;
}

// Refills an input buffer that is used up; false at the end of the file.
bool fill(UtilContext& d, TextFile& f) {
  if (f.pos < f.end) return true;
  if (f.mode != TextMode::input) return false;
  int n = dos_read(d, f.handle, {f.buffer(), f.buffer_size});
  f.pos = 0;
  f.end = n > 0 ? static_cast<size_t>(n) : 0;
  return f.end > 0;
}

void flush(UtilContext& d, TextFile& f) {
  if (f.mode == TextMode::output && f.pos > 0) dos_write(d, f.handle, {f.buffer(), f.pos});
  f.pos = f.end = 0;
}

}  // namespace

void assign_text_file(UtilContext& d, TextFile& f, std::string_view name) {
  f.handle = -1;
  f.mode = TextMode::closed;
  f.user_buffer = nullptr;
  f.buffer_size = f.own_buffer.size();
  f.pos = f.end = 0;
  f.name = std::string(name.substr(0, 64));
  std::string current(f.name);
  trim_right(current);
  d.util.current_file_name = current;
}

void set_text_buffer(TextFile& f, uint8_t* buffer, size_t size) {
  if (!buffer || size == 0) {
    f.user_buffer = nullptr;
    f.buffer_size = f.own_buffer.size();
  } else {
    f.user_buffer = buffer;
    f.buffer_size = size;
  }
}

int open_text_read(UtilContext& d, TextFile& f) {
  f.handle = dos_open(d, open_name(f), DosAccess::read);
  f.mode = TextMode::input;
  return open_result(d, f);
}

int open_text_write(UtilContext& d, TextFile& f) {
  f.handle = dos_create(d, open_name(f));
  f.mode = TextMode::output;
  return open_result(d, f);
}

int open_text_append(UtilContext& d, TextFile& f) {
  // One open that appends (and creates a missing file without emptying one
  // that another node made meanwhile), not a seek to the end: several nodes
  // write to the same logs at once.
  f.handle = dos_open_append(d, open_name(f));
  f.mode = TextMode::output;
  return open_result(d, f);
}

void close_text(UtilContext& d, TextFile& f) {
  if (f.mode == TextMode::closed) return;
  flush(d, f);
  dos_close(d, f.handle);
  f.handle = -1;
  f.mode = TextMode::closed;
}

void write_text(UtilContext& d, TextFile& f, std::string_view text) {
  if (f.mode != TextMode::output) return;
  uint8_t* buf = f.buffer();
  for (char c : text) {
    buf[f.pos++] = static_cast<uint8_t>(c);
    if (f.pos == f.buffer_size) flush(d, f);
  }
}

void write_text_line(UtilContext& d, TextFile& f, std::string_view text) {
  write_text(d, f, text);
  write_text(d, f, "\r\n");
}

std::string read_text_line(UtilContext& d, TextFile& f, size_t limit) {
  std::string line;
  const uint8_t* buf = f.buffer();
  while (fill(d, f)) {
    const uint8_t c = buf[f.pos];
    if (line.size() >= limit) {
      // Cut here; but a line exactly `limit` long keeps its line end, so
      // that it does not come back as an extra empty line.
      while (c == '\r' && fill(d, f) && buf[f.pos] == '\r') ++f.pos;
      if (fill(d, f) && buf[f.pos] == '\n') ++f.pos;
      return line;
    }
    ++f.pos;
    if (c == '\n') return line;
    if (c == '\r') continue;
    if (c == kCtrlZ) return line.empty() ? std::string(1, '\x1a') : line;
    line += static_cast<char>(c);
  }
  return line.empty() ? std::string(1, '\x1a') : line;
}

bool text_at_end(UtilContext& d, TextFile& f) { return !fill(d, f) || f.buffer()[f.pos] == kCtrlZ; }

uint8_t read_text_char(UtilContext& d, TextFile& f) {
  if (!fill(d, f)) return kCtrlZ;
  return f.buffer()[f.pos++];
}

int peek_text_char(UtilContext& d, TextFile& f) {
  if (!fill(d, f)) return -1;
  return f.buffer()[f.pos];
}

}  // namespace wn
