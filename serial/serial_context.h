#pragma once
// The caller's line as the serial driver keeps it.

#include "host/host_context.h"
#include "serial/filtered_line.h"
#include "serial/port_state.h"

namespace wn {

struct SerialContext : HostContext {
  using HostContext::HostContext;
  PortState port;
  // The line as the driver opens, reads and writes it: `line` under the
  // line's filters (telnet, the caller's character set, an Enter's NUL).
  FilteredLine filtered_line{line};

  // The caller sent Ctrl-K: output and typed-ahead input are to be dropped.
  // The layer above empties the driver's rings along with its own.
  virtual void on_caller_abort() = 0;
  // A wait for output spends a slice held by the caller (Ctrl-S). The layer
  // above waits the slice on the call's clock and keeps the call's limits
  // running (it may end the hold, or the call) and returns true; false: the
  // driver sleeps the slice until the caller's next key.
  virtual bool wait_while_held() { return false; }

  // What the driver has queued goes out before the door sleeps.
  void before_wait() override;
};

}  // namespace wn
