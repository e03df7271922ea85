/*
 * Keeps the capture file's flags in step with the file: opening sets them from its result, closing
 * clears them, and writing does nothing while capture.on is false.
 */
#include "terminal/capture.h"

#include "platform/environment.h"
#include "terminal/terminal_context.h"
#include "util/runtime_error.h"
#include "util/strings.h"
#include "util/text_file.h"

namespace wn {

void read_debug_switch(TerminalContext& d) {
  auto value = platform::get_env("PRODEBUG");
  d.util.debug_on = value.has_value() && *value == "ON";
  d.out.trace_translation = env_flag_on("PROTRNS");
}

void open_capture(TerminalContext& d) {
  TextFile& f = d.capture.file;
  if (f.mode != TextMode::closed) return;
  assign_text_file(d, f, d.host.capture_file);
  const bool opened = open_text_append(d, f) == 0;
  d.capture.on = opened;
  // A failed open turns debug_on off even if PRODEBUG had set it.
  d.util.debug_on = opened;
}

void close_capture(TerminalContext& d) {
  if (!d.capture.on) return;
  d.capture.on = false;
  d.util.debug_on = false;
  close_text(d, d.capture.file);
}

void write_capture(TerminalContext& d, std::string_view text) {
  if (!d.capture.on) return;
  // write_failed is shared state: an earlier failure is set aside here, so the test below sees
  // only this write's, and is put back at the end.
  const bool failed_before = d.util.write_failed;
  d.util.write_failed = false;
  d.capture.writing = true;
  write_text(d, d.capture.file, text);
  d.capture.writing = false;
  if (d.util.write_failed) {
    // A capture that cannot be written is a run-time write error.
    close_capture(d);
    // With capture.on already cleared, text sent during the exit cannot re-enter the failed file.
    runtime_error_exit(d, kRuntimeWriteError);
  }
  d.util.write_failed = failed_before;
}

}  // namespace wn
