/*
 * Carries out the context's inherited hooks by passing the context itself to the terminal layer's
 * free functions, and works out here where a report goes and whether the call has ended.
 */
#include "terminal/terminal_context.h"

#include "platform/hangup_signals.h"
#include "serial/serial_port.h"
#include "terminal/caller_log.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "util/text_file.h"

namespace wn {

void TerminalContext::report_line(std::string_view text) {
  // While a capture write is failing, its own report goes to the screen.
  if (capture.on && !capture.writing) {
    write_text_line(*this, capture.file, text);
  } else {
    write_local_line(*this, text);
  }
}

void TerminalContext::local_text(std::string_view text) { write_local(*this, text); }

void TerminalContext::log(std::string_view text, bool show) { log_line(*this, text, show); }

void TerminalContext::caller_text(std::string_view text) { send_text(*this, text); }

void TerminalContext::on_caller_abort() { abort_output(*this); }

bool TerminalContext::wait_while_held() {
  // Without the qualifier, lookup would stop at this member, which takes no argument, and never
  // reach the free function.
  wn::wait_while_held(*this);
  return true;
}

// A local call has no carrier to lose, so it ends through the first test alone.
bool TerminalContext::call_over() {
  if (platform::hangup_signalled() || host.call_ending) return true;
  return !host.local_connection && !carrier_present(*this);
}

}  // namespace wn
