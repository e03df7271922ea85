#pragma once
// Everything between the door's logic and the caller: output, input, the
// call clock. The sysop console sits above this layer; what the input and
// output loops need of it they reach through the hooks below, which the
// console fills in (console/console_context.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "serial/serial_context.h"
#include "terminal/capture_state.h"
#include "terminal/input_state.h"
#include "terminal/output_state.h"

namespace wn {

struct TerminalContext : SerialContext {
  using SerialContext::SerialContext;
  OutputState out;
  InputState in;
  CaptureState capture;

  // The sysop pressed an extended key (0 then its scan code).
  virtual void on_sysop_key(uint8_t scan) = 0;
  // A key wait reached one of its status-line seconds.
  virtual void on_status_tick() = 0;
  // A command prompt is about to wait: other nodes' chat requests.
  virtual void on_input_idle() = 0;
  // The caller's answer may be a command of a translation file.
  virtual void on_translate(const std::string& file_name) = 0;
  // The caller asked for the help of a prompt.
  virtual void on_help(std::string_view file_name) = 0;

  // The utilities' reports and log lines go through this layer's output.
  void report_line(std::string_view text) override;
  void local_text(std::string_view text) override;
  void log(std::string_view text, bool show) override;
  void caller_text(std::string_view text) override;
  // The serial driver saw the caller's Ctrl-K.
  void on_caller_abort() override;
  // While the caller holds output, the call's clocks keep running.
  bool wait_while_held() override;
  // A hang-up signal, a carrier lost for good or a call ending otherwise.
  bool call_over() override;
};

}  // namespace wn
