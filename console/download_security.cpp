/*
 * Decides whether a caller may see a file and shows it if so. The name must exist and then pass
 * the list, whose entries hold a directory, a mask, a level and a password; the first entry that
 * fits settles the matter through the level and password gate. The list is read through the
 * context's own reader, and it is closed before the gate can prompt.
 */
#include "console/download_security.h"

#include "console/console_context.h"
#include "console/display_file.h"
#include "terminal/caller_log.h"
#include "terminal/line_input.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "util/dos_file_layer.h"
#include "util/fatal_error.h"
#include "util/paths.h"
#include "util/strings.h"
#include "util/text_reader.h"
#include "util/wildcard.h"

namespace wn {
namespace {

constexpr size_t kMaxName = 50;
constexpr size_t kMaxPassword = 65;
constexpr int kPasswordLength = 20;
constexpr uint16_t kListUnreadable = 701;
constexpr std::string_view kEndMark = "\x1a";

}  // namespace

void show_requested_file(ConsoleContext& d, const std::string& requested) {
  // Cut before the tests, so existence, permission and display all work on the same name.
  const std::string name = cut(requested, kMaxName);
  if (dos_file_exists(d, name) && download_allowed(d, name, d.host.pcb.download_security)) {
    show_named_file(d, name);
  } else {
    log_line(d, "Rejected DISP request: " + name, true);
  }
}

bool download_allowed(ConsoleContext& d, const std::string& path, const std::string& list) {
  std::string dir = path_directory(path);
  upper_case(dir);
  const std::string file = strip_path(path);
  openfile(d, list);
  if (!d.reader.openfile_ok) cant_open_error(d, kListUnreadable);
  while (!at_end(d)) {
    const std::string entry_dir = read_path_field(d);
    // Byte 0x1A is the DOS end-of-file character; what follows it is not read as entries.
    if (entry_dir == kEndMark) break;
    const std::string mask = read_path_field(d);
    const int16_t level = read_int_field(d);
    std::string password = read_field(d, kMaxPassword);
    upper_case(password);
    // An entry without a directory applies in every directory.
    if (!entry_dir.empty() && entry_dir != dir) continue;
    const std::string name = mask.empty() || mask == "*.*" ? file : mask;
    if (wildcard_match(mask, file)) {
      closefile(d);
      return password_gate(d, name, level, password, "Insufficient Download Security for");
    }
  }
  closefile(d);
  // A file that no entry fits is open to the caller.
  return true;
}

bool password_gate(ConsoleContext& d, const std::string& name, int16_t level,
                   const std::string& password, std::string_view refusal) {
  // Equal is enough: security 20 passes level 20, 19 does not.
  if (d.host.security < level) {
    log_line(d, std::string(refusal) + " ($3$)", true, {.p3 = name});
    pause_after_listing(d);
    return false;
  }
  if (password.empty() || password == "FREE" || password == "NOTIME") return true;
  display_text(d, "$YELLOW$Enter password for ($3$) access: ", {.p3 = name});
  std::string answer;
  input_line(d, answer, kPasswordLength, false, false);
  new_line(d);
  // An empty answer is refused without a log line.
  if (answer.empty() || d.host.call_ending) return false;
  upper_case(answer);
  if (answer == password) return true;
  log_line(d, "Incorrect password given for ($3$)", true, {.p3 = name});
  pause_after_listing(d);
  return false;
}

}  // namespace wn
