#pragma once
// The reader of the host's text files (one setting a line) and the door's
// other text files: one file open at a time, an 8704-byte buffer, and small
// readers for a line as text, number, flag or heap string, and for
// comma-separated fields. After the end of the file a line reads as "\x1a".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wn {

struct UtilContext;

inline constexpr size_t kReaderBufferSize = 8704;

// Sets d.reader.openfile_ok. A file already open is replaced (and logged).
void openfile(UtilContext& d, std::string_view name);
void closefile(UtilContext& d);
bool at_end(UtilContext& d);

// The next line (at most 255 characters), cut to size - 1 characters.
std::string read_line(UtilContext& d, size_t size);
std::string read_line_nocomment(UtilContext& d, size_t size);
// trim_left; cut at the first comment_char and trim_right when there is one.
void strip_comment(std::string& text, char comment_char);
// A signed decimal number (blanks and a sign allowed, "$" for hex) from the
// first 9 characters; a line that is not a number, or out of range, gives 0.
int16_t read_int_line(UtilContext& d);
int32_t read_long_line(UtilContext& d);
// True when the line starts with "-" or "Y".
bool read_flag_line(UtilContext& d);
// The line (at most 254) as a heap string.
void read_string_line(UtilContext& d, std::string& heap_string);
// Reads past a line, keeping its text in d.reader.skipped_line.
void skip_line(UtilContext& d);
void skip_lines(UtilContext& d, int count);

// One comma-separated field: leading blanks skipped, a line starting with
// comment_char skipped; ends at ",", CR (its LF dropped) or Ctrl-Z. A longer
// field keeps its first max_length - 1 characters and its last one.
std::string read_field(UtilContext& d, size_t max_length);
std::string read_path_field(UtilContext& d);  // max 65, upper-cased, one trailing "\" dropped
int16_t read_int_field(UtilContext& d);       // max 10, text_to_int

}  // namespace wn
