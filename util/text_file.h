#pragma once
// Text files through the DOS file layer: a 128-byte buffer (or one the user
// supplies), written out only when it is full and at close. Reading ends at
// the end of the file or at a Ctrl-Z.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wn {

struct UtilContext;

enum class TextMode { closed, input, output };

struct TextFile {
  int handle = -1;
  TextMode mode = TextMode::closed;
  std::string name;  // at most 64
  std::array<uint8_t, 128> own_buffer{};
  uint8_t* user_buffer = nullptr;  // set_text_buffer; null: own_buffer
  size_t buffer_size = 128;
  size_t pos = 0;
  size_t end = 0;

  uint8_t* buffer() { return user_buffer ? user_buffer : own_buffer.data(); }
};

// Prepares f for the layer; sets current_file_name. Leaves f closed.
void assign_text_file(UtilContext& d, TextFile& f, std::string_view name);
// Another buffer for reading (e.g. a larger one); it must outlive its use.
// Call before opening.
void set_text_buffer(TextFile& f, uint8_t* buffer, size_t size);

// Opening: 0 on success, else the DOS error code (2: the file does not exist).
int open_text_read(UtilContext& d, TextFile& f);
int open_text_write(UtilContext& d, TextFile& f);   // created or emptied
int open_text_append(UtilContext& d, TextFile& f);  // created when missing; over a trailing Ctrl-Z
void close_text(UtilContext& d, TextFile& f);       // writes what is buffered

void write_text(UtilContext& d, TextFile& f, std::string_view text);
void write_text_line(UtilContext& d, TextFile& f, std::string_view text);  // text, CR LF

// The next line, at most limit characters (the rest of a longer line comes
// with the next call). CR is dropped, LF ends the line, Ctrl-Z ends it too.
// At the end of the file a line with nothing read is "\x1a".
std::string read_text_line(UtilContext& d, TextFile& f, size_t limit);
// True at the end of the file or when the next byte is a Ctrl-Z.
bool text_at_end(UtilContext& d, TextFile& f);
// The next byte, or 26 at the end of the file (the byte is consumed).
uint8_t read_text_char(UtilContext& d, TextFile& f);
// The next byte without consuming it, or -1 at the end of the file.
int peek_text_char(UtilContext& d, TextFile& f);

}  // namespace wn
