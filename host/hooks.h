#pragma once
// The break and error hooks: the break keys do nothing, and a run-time
// error - an exception that escapes, or a fault signal - ends the door
// through the fatal stop with "Runtime error: <n> PC=SSSS:OOOO", numbered
// as the door's run-time library always numbered them.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace wn {
struct Door;

// Run-time error numbers.
inline constexpr int kRuntimeFileNotFound = 2;
inline constexpr int kRuntimePathNotFound = 3;
inline constexpr int kRuntimeAccessDenied = 5;
inline constexpr int kRuntimeReadError = 100;
inline constexpr int kRuntimeWriteError = 101;
inline constexpr int kRuntimeFileNotOpen = 103;
inline constexpr int kRuntimeBadNumber = 106;
inline constexpr int kRuntimeDivisionByZero = 200;
inline constexpr int kRuntimeRangeCheck = 201;
inline constexpr int kRuntimeHeapOverflow = 203;
inline constexpr int kRuntimeInvalidPointer = 204;
inline constexpr int kRuntimeFloatOverflow = 205;
inline constexpr int kRuntimeFloatUnderflow = 206;
inline constexpr int kRuntimeFloatInvalid = 207;
inline constexpr int kRuntimeArithmeticOverflow = 215;
inline constexpr int kRuntimeProtectionFault = 216;
inline constexpr int kRuntimeUnhandled = 217;

// Called first by door_start.
void install_hooks(Door& d);
// Copies what a fault record names (node, caller, program, caller log) to
// where the fault handler reaches it without allocating; door_start calls
// it again once the host files are read.
void note_fault_context(Door& d);

// The run-time error exit: "Runtime error: <code> PC=SSSS:OOOO" (0000:0000
// when the address is not known) through fatal_error. Never returns.
[[noreturn]] void runtime_error_exit(Door& d, int code, std::optional<uint32_t> address = std::nullopt);
// The run-time error number of an exception that escaped.
int runtime_error_code(std::exception_ptr e);
// "Runtime error: <code> PC=SSSS:OOOO".
std::string runtime_error_text(int code, std::optional<uint32_t> address);

}  // namespace wn
