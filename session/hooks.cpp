#include "session/hooks.h"

#include <cstdlib>
#include <span>
#include <string>
#include <utility>

#include "common/process_exit.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/fault_signals.h"
#include "platform/hangup_signals.h"
#include "session/session_context.h"
#include "util/numbers.h"
#include "util/runtime_error.h"
#include "util/strings.h"

namespace wn {
namespace {

constexpr size_t kMaxProgramName = 20;

// What the fault handler writes, copied out of the door's state ahead of
// time: inside a signal nothing may allocate or take a lock, so these are
// fixed buffers. They are a copy, never the call's state.
struct FaultContext {
  char err_path[1024] = {};
  char log_path[1024] = {};
  char node[64] = {};
  bool node_known = false;  // PCBOARD.DAT read: else "$NODE$" stays as written
  char user[32] = {};
  char program[32] = {};
  char version[32] = {};
};
FaultContext g_fault;
// The door whose fatal stop an escaping exception runs.
SessionContext* g_door = nullptr;

void copy_to(char* dst, size_t size, const std::string& s) {
  size_t n = std::min(size - 1, s.size());
  s.copy(dst, n);
  dst[n] = 0;
}

// Appends to a fixed buffer without allocating.
struct Builder {
  char buf[512];
  size_t len = 0;
  void add(const char* s) {
    while (*s && len < sizeof buf) buf[len++] = *s++;
  }
  void add(char c) {
    if (len < sizeof buf) buf[len++] = c;
  }
  void two(int n) {
    add(static_cast<char>('0' + n / 10 % 10));
    add(static_cast<char>('0' + n % 10));
  }
};

void add_runtime_text(Builder& b, int code, bool known, uint32_t address) {
  b.len += format_runtime_error(std::span<char>(b.buf + b.len, sizeof b.buf - b.len), code, known,
                                address);
}

int fault_code(platform::FaultKind kind) {
  switch (kind) {
    case platform::FaultKind::divide_by_zero: return kRuntimeDivisionByZero;
    case platform::FaultKind::integer_overflow: return kRuntimeArithmeticOverflow;
    case platform::FaultKind::float_overflow: return kRuntimeFloatOverflow;
    case platform::FaultKind::float_underflow: return kRuntimeFloatUnderflow;
    case platform::FaultKind::float_invalid: return kRuntimeFloatInvalid;
    case platform::FaultKind::aborted: return kRuntimeInvalidPointer;
    case platform::FaultKind::bad_access:
    case platform::FaultKind::illegal: break;
  }
  return kRuntimeProtectionFault;
}

// The fatal stop as far as a signal allows: the "$door.err" record and the
// caller-log line, then exit code 99.
void write_fault_record(int code, bool known, uint32_t address) {
  Builder header;
  auto now = platform::fault_local_time();
  header.two(now.month);
  header.add('-');
  header.two(now.day);
  header.add('-');
  header.two(now.year - 1900);
  header.add(' ');
  header.two(now.hour);
  header.add(':');
  header.two(now.minute);
  header.add(" (");
  header.add(g_fault.node_known ? g_fault.node : "$NODE$");
  header.add(") ");
  header.add(g_fault.user);
  header.add(" in ");
  header.add(g_fault.program);
  header.add(' ');
  header.add(g_fault.version);
  header.add("\r\n");

  Builder message;
  message.add(' ');
  add_runtime_text(message, code, known, address);
  message.add("\r\n");

  if (g_fault.err_path[0]) {
    // One write: records of nodes stopping at once never interleave.
    for (size_t i = 0; i < message.len; ++i) header.add(message.buf[i]);
    platform::fault_append_record(g_fault.err_path, header.buf, header.len);
  }
  if (g_fault.log_path[0]) {
    int fd = platform::fault_open_append(g_fault.log_path, false);
    if (fd >= 0) {
      Builder line;
      line.add("      ");
      add_runtime_text(line, code, known, address);
      while (line.len < 62) line.add(' ');
      line.len = 62;
      line.add("\r\n");
      platform::fault_write(fd, line.buf, line.len);
      platform::fault_close(fd);
    }
  }
}

void on_fault(const platform::Fault& f) {
  write_fault_record(fault_code(f.kind), f.code_known, f.code_offset);
  platform::fault_exit(kFatalExitCode);
}

[[noreturn]] void on_terminate() {
  std::exception_ptr e = std::current_exception();
  try {
    if (e) std::rethrow_exception(e);
  } catch (const ProcessExit& exit) {
    std::exit(exit.code);  // an exit that could not reach main is still that exit
  } catch (...) {
  }
  int code = runtime_error_code(e);
  if (g_door) {
    try {
      runtime_error_exit(*g_door, code);
    } catch (const ProcessExit& exit) {
      std::exit(exit.code);
    } catch (...) {
    }
  }
  write_fault_record(code, false, 0);
  platform::fault_exit(kFatalExitCode);
}

std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return platform::current_directory() + "/" + path;
}

}  // namespace

void note_fault_context(SessionContext& d) {
  const HostState& h = d.host;
  auto err = platform::resolve_dos_path("$door.err");
  copy_to(g_fault.err_path, sizeof g_fault.err_path,
          err.error ? std::string() : absolute(err.path));
  std::string log;
  if (!h.pcb.caller_log.empty()) {
    auto r = platform::resolve_dos_path(h.pcb.caller_log);
    if (!r.error) log = absolute(r.path);
  }
  copy_to(g_fault.log_path, sizeof g_fault.log_path, log);
  std::string node = h.pcb.node_text;
  trim_right(node);
  replace_control_chars(node);
  copy_to(g_fault.node, sizeof g_fault.node, node);
  g_fault.node_known = h.pcboard_read;
  std::string user = h.caller_full_name;
  replace_control_chars(user);
  copy_to(g_fault.user, sizeof g_fault.user, user);
  copy_to(g_fault.program, sizeof g_fault.program, h.program_name);
  copy_to(g_fault.version, sizeof g_fault.version, h.version_text);
  platform::capture_local_offset();
}

void set_program_name(SessionContext& d, std::string name) {
  d.host.program_name = cut(std::move(name), kMaxProgramName);
  copy_to(g_fault.program, sizeof g_fault.program, d.host.program_name);
}

void install_hooks(SessionContext& d) {
  // Ctrl-C, Ctrl-\ (and a terminal's break) do nothing.
  platform::ignore_break_keys();
  // A file-size limit makes a write fail as on a full disk; the door then
  // stops the way it does for one, rather than dying mid-write.
  platform::ignore_file_size_signal();
  // The host's hang-up ends the call the ordinary way; it also wakes a wait.
  platform::catch_hangup_signals();
  d.util.wake_fds[1] = platform::hangup_wake_fd();
  g_door = &d;
  note_fault_context(d);
  std::set_terminate(on_terminate);
  platform::install_fault_handler(on_fault);
}

}  // namespace wn
