#pragma once
// Contexts for testing one lower layer on its own: each is that layer's
// context with its hooks upward recorded instead of carried out, so a test
// builds no Door and sees exactly what the layer handed up.
//
//   TestUtilContext d;
//   EXPECT_THROW(read_record_at(d, "NONE.DAT", 0, rec), test::FatalStop);
//   EXPECT_EQ(d.reports, (std::vector<std::string>{" DOS error [...] ..."}));
//
// Each is built on the real line unless given another (a MemoryLine,
// tests/support/memory_line.h).
//
// Only the context a test builds is linked, so a util test that took a
// TestSerialContext would fail to link.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/host_context.h"
#include "serial/serial_context.h"
#include "util/util_context.h"

namespace wn::test {

// Thrown by stop_fatally: the stop's message as the layer raised it
// (parameters not yet filled in) and the parameters it set for it.
struct FatalStop {
  std::string message;
  MessageParams params;
};

// A log line and whether the caller was to see it too.
struct LogLine {
  std::string text;
  bool show = false;
  bool operator==(const LogLine&) const = default;
};

template <typename Context>
struct RecordingHooks : Context {
  using Context::Context;  // on the real line, or on the line given

  std::vector<std::string> reports;  // report_line, one a line
  std::vector<LogLine> logs;         // log
  std::string local;                 // local_text, run together
  std::string to_caller;             // caller_text, run together

  [[noreturn]] void stop_fatally(std::string_view message) override {
    throw FatalStop{std::string(message), this->util.params};
  }
  void report_line(std::string_view text) override { reports.emplace_back(text); }
  void local_text(std::string_view text) override { local += text; }
  void log(std::string_view text, bool show) override { logs.push_back({std::string(text), show}); }
  void caller_text(std::string_view text) override { to_caller += text; }
};

struct TestUtilContext : RecordingHooks<UtilContext> {
  using RecordingHooks::RecordingHooks;
};

struct TestHostContext : RecordingHooks<HostContext> {
  using RecordingHooks::RecordingHooks;
};

struct TestSerialContext : RecordingHooks<SerialContext> {
  using RecordingHooks::RecordingHooks;
  int caller_aborts = 0;  // on_caller_abort
  void on_caller_abort() override { ++caller_aborts; }
};

// Runs `f`, which is to stop the door; the stop, or an empty message (and
// a failure) when it returned.
template <typename F>
FatalStop fatal_stop_of(F f) {
  try {
    f();
  } catch (const FatalStop& stop) {
    return stop;
  }
  ADD_FAILURE() << "no fatal stop";
  return {};
}

}  // namespace wn::test
