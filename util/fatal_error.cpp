/*
 * Funnels the stops the door cannot go on from into one exit: a can't-open stop becomes an error
 * exit, an error exit becomes a fatal error, and that runs the context's stop hook. Message
 * parameters and the hint travel beside the text in d.util, so they are stored before the hook
 * runs.
 */
#include "util/fatal_error.h"

#include <cstdlib>
#include <string>

#include "platform/atomic_file.h"
#include "platform/dos_path.h"
#include "platform/file_access.h"

namespace wn {

void fatal_error(UtilContext& d, std::string_view message) {
  // Other nodes' saves must not wait through the stop's output and pause.
  platform::abandon_all_replacements();
  d.stop_fatally(message);
  std::abort();  // the stop never returns
}

void fatal_error(UtilContext& d, std::string_view message, const MessageArgs& args) {
  // The message carries only markers such as $3$; their values must be in the slot before the stop
  // shows it.
  take_message_args(d.util.params, args);
  fatal_error(d, message);
}

void error_exit(UtilContext& d, std::string_view message) {
  d.local_text("\x07\x07\r\n");
  fatal_error(d, "Error: " + std::string(message));
}

void error_exit(UtilContext& d, std::string_view message, const MessageArgs& args) {
  take_message_args(d.util.params, args);
  error_exit(d, message);
}

void cant_open_error(UtilContext& d, uint16_t code) {
  const std::string& name = d.util.current_file_name;
  const platform::NameProblem why = platform::explain_dos_name(name);
  // No words means the name itself explains nothing, so the file's permissions are checked next.
  if (why.words.empty()) {
    // A file that is there but closed to the door's user: who may open it.
    const platform::ResolvedPath r = platform::resolve_dos_path(name);
    if (!r.error && platform::exists_but_closed(r.path)) {
      const std::string path = platform::absolute_path(r.path);
      // Does not return, so the plain hint below serves only when no closed file was found.
      cant_open_error(d, code,
                      name + " (" + path + "): the door's user may not read and write it; " +
                          platform::write_advice(path));
    }
  }
  cant_open_error(d, code, why.words);
}

void cant_open_error(UtilContext& d, uint16_t code, std::string_view hint) {
  d.util.stop_hint = hint;
  error_exit(d, "[$5W$] Can't open: $3$",
             {.p3 = d.util.current_file_name.substr(0, 128), .p5w = code});
}

void report_output(UtilContext& d, std::string_view line) { d.report_line(line); }

}  // namespace wn
