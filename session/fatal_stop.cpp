#include "session/fatal_stop.h"

#include <string>

#include "common/process_exit.h"
#include "platform/dos_files.h"
#include "platform/hangup_signals.h"
#include "serial/serial_port.h"
#include "terminal/caller_log.h"
#include "terminal/capture.h"
#include "terminal/macros.h"
#include "terminal/output.h"
#include "util/dates.h"
#include "util/strings.h"
#include "util/text_file.h"

namespace wn {

namespace {

// Whether `name` is a file that holds nothing.
bool is_empty_file(std::string_view name) {
  int handle = -1;
  if (platform::file_open(name, platform::DosAccess::read, handle)) return false;
  uint32_t end = 0;
  const int e = platform::file_seek(handle, 0, platform::DosSeek::from_end, end);
  platform::file_close(handle);
  return e == 0 && end == 0;
}

}  // namespace

void pause_15_seconds(SessionContext& d) {
  write_local(d, "(15 second delay) Press (Enter): \x07\x07");
  // The pause lets the sysop read the screen; with none shown, no one would.
  if (!d.screen.attached()) return;
  for (int round = 0; round < 150; ++round) {
    // Nobody to wait for once the host has hung up.
    if (d.keyboard.key_waiting() || platform::hangup_signalled()) break;
    delay_msec(d, 100);
  }
}

void fatal_stop(SessionContext& d, std::string_view message) {
  // A fault inside the stop itself must not start it again.
  if (d.in.in_fatal_error) throw ProcessExit{kFatalExitCode};
  d.in.in_fatal_error = true;

  std::string text(message.substr(0, kMaxString));
  expand_macros(d, text);
  // Before the host's facts are read the node is not known: no macro name
  // in the record for it.
  const std::string node = d.host.pcboard_read ? "($NODE$)" : "(node ?)";
  std::string header = "@SYSDATE@ @SYSTIME@ " + node + " @USER@ in " + d.host.program_name + " " +
                       d.host.version_text;
  expand_macros(d, header);
  // A file name or text from a damaged host file goes into the record, the
  // log and the sysop's screen as text.
  replace_control_chars(text);
  replace_control_chars(header);

  TextFile err;
  assign_text_file(d, err, "$door.err");
  // The whole record in one write, so that records of nodes stopping at
  // the same moment never interleave.
  uint8_t record[1024];
  set_text_buffer(err, record, sizeof record);
  // The hint may hold a host file's name, damaged as it may be.
  std::string hint = d.util.stop_hint;
  replace_control_chars(hint);
  if (open_text_append(d, err) == 0) {
    write_text_line(d, err, header);
    write_text_line(d, err, " " + text);
    // The file or setting at fault is named, so the sysop knows where to look.
    if (!hint.empty()) write_text_line(d, err, "  " + hint);
    d.util.write_failed = false;
    close_text(d, err);
    // A record is written whole or not begun: a full disk leaves no empty
    // file for the sysop to puzzle over.
    if (d.util.write_failed && is_empty_file("$door.err")) platform::file_delete("$door.err");
  }
  d.util.stop_report += "wallnote: " + text + "\n";
  if (!hint.empty()) d.util.stop_report += "wallnote: " + hint + "\n";

  // A line that never opened has no caller to start a fresh line for, and
  // no carrier to find lost.
  if (d.line.is_open() || d.host.local_connection)
    new_line(d);
  else
    write_local(d, "\r\n");
  write_local_line(d, header);
  log_whole_line(d, text, true);
  write_local_line(d, "");
  if (!d.host.local_connection) send_line(d, "Fatal Error!  Returning to system...");
  close_port(d);
  close_capture(d);
  pause_15_seconds(d);
  throw ProcessExit{kFatalExitCode};
}

void SessionContext::stop_fatally(std::string_view message) { fatal_stop(*this, message); }

}  // namespace wn
