#pragma once
// The bottom of the door's state: the stand-ins for the PC and the
// utilities' own values. Each layer above derives its context from the one
// below it and adds its own slice, so a routine names the lowest context
// that holds what it uses; the door's whole state (door/door.h) is the top.
//
// What the utilities must reach above themselves (the fatal stop, the report
// of a failed file operation, a caller-log line) they reach through the
// hooks below, which the top fills in.

#include <memory>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/dos_memory.h"
#include "platform/hangup_signals.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/line_port.h"
#include "platform/printer.h"
#include "platform/video.h"
#include "util/text_reader_state.h"
#include "util/util_state.h"

namespace wn {

struct UtilContext {
  platform::Clock clock;
  platform::Screen screen;
  platform::Keyboard keyboard;

 private:
  std::unique_ptr<platform::Line> own_line_;  // the real line, unless built on another

 public:
  platform::LinePort& line;
  platform::Printer printer;
  platform::MemoryArena memory;
  // The system calls under a shared file's replacement (tests fail them).
  platform::FileCalls file_calls = platform::FileCalls::os();

  UtilState util;
  TextReaderState reader;

  // On the real line, as the door runs.
  UtilContext() : own_line_(std::make_unique<platform::Line>()), line(*own_line_) {}
  // On a line of the builder's choosing (a test's in-memory line, or a real
  // one it set up itself), which must outlive the context.
  explicit UtilContext(platform::LinePort& on_line) : line(on_line) {}
  UtilContext(const UtilContext&) = delete;
  UtilContext& operator=(const UtilContext&) = delete;
  virtual ~UtilContext() = default;

  // The fatal stop: error record, log line, caller told, port released,
  // exit code 99. Never returns.
  [[noreturn]] virtual void stop_fatally(std::string_view message) = 0;
  // One line of an error report, for the sysop only (capture or local screen).
  virtual void report_line(std::string_view line) = 0;
  // Text for the local screen only, through its ANSI interpreter.
  virtual void local_text(std::string_view text) = 0;
  // A caller-log line, shown to the caller as well when `show`.
  virtual void log(std::string_view text, bool show) = 0;
  // Text for the caller (and the local screen), as the output layer sends it.
  virtual void caller_text(std::string_view text) = 0;
  // Runs before every wait for input or time: the local screen shows all
  // that was written, and the serial driver sends what it has queued, so
  // the caller has it before the door sleeps.
  virtual void before_wait() { screen.paint(); }
  // The call is over (the host's hang-up signal, a lost carrier): a wait
  // for a shared file's lock gives up.
  virtual bool call_over() { return platform::hangup_signalled(); }
};

}  // namespace wn
