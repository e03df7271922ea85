#include "terminal/command_file.h"

#include <string>

#include "terminal/terminal_context.h"
#include "util/dos_file_layer.h"
#include "util/strings.h"
#include "util/text_reader.h"

namespace wn {

void read_command_file(TerminalContext& d) {
  d.in.command_buffer.clear();
  const std::string& name = d.host.command_file;
  if (!dos_file_exists(d, name)) return;
  openfile(d, name);
  if (!d.reader.openfile_ok) return;
  std::string line = read_line(d, kMaxString);
  closefile(d);
  dos_delete(d, name);
  // An empty file has no first line: its end-of-file mark is no command.
  if (line != "\x1a") d.in.command_buffer = line;
}

}  // namespace wn
