#pragma once
// Break keys and fatal signals. Ctrl-C and Ctrl-\ are made harmless; a
// fault (bad memory access, arithmetic trap, illegal instruction, abort)
// calls one handler on its own stack. The handler runs inside the signal:
// it may use only the async-signal-safe calls declared here, and must end
// the process with fault_exit.

#include <cstddef>
#include <cstdint>

#include "platform/clock.h"

namespace wn::platform {

enum class FaultKind {
  divide_by_zero,
  integer_overflow,
  float_overflow,
  float_underflow,
  float_invalid,
  bad_access,  // SIGSEGV, SIGBUS
  illegal,     // SIGILL
  aborted,     // SIGABRT
};

struct Fault {
  FaultKind kind = FaultKind::bad_access;
  // The failing instruction's offset from the program's load address;
  // known is false when the system does not tell it.
  uint32_t code_offset = 0;
  bool code_known = false;
};

using FaultHandler = void (*)(const Fault&);

// SIGINT and SIGQUIT ignored, so the break keys of a terminal do nothing.
void ignore_break_keys();
// SIGXFSZ ignored: a write past the file-size limit fails (EFBIG, which
// the file layer reports as a full disk) instead of ending the process.
void ignore_file_size_signal();
// Installs h for every fault signal (on an alternate stack, so a stack
// overflow still reaches it). A fault inside h ends the process by the
// signal's default action.
void install_fault_handler(FaultHandler h);

// Async-signal-safe helpers for the handler.
// Opens a Linux path for appending; with create, a missing file is made.
// -1 on failure.
int fault_open_append(const char* path, bool create);
// False when not all of it was written.
bool fault_write(int fd, const char* data, size_t n);
void fault_close(int fd);
// Appends a whole record, making a missing file; a record the disk has no
// room for leaves no empty file behind.
void fault_append_record(const char* path, const char* data, size_t n);
[[noreturn]] void fault_exit(int code);
// The local date and time from the real-time clock, with the offset from
// UTC taken at the last capture_local_offset() (call it outside a signal).
void capture_local_offset();
DosDateTime fault_local_time();

}  // namespace wn::platform
