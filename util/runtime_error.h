#pragma once
// Run-time errors: a failed operation the door cannot go on from, numbered as
// the door's run-time library always numbered them, ends through the fatal
// stop with "Runtime error: <n> PC=SSSS:OOOO".

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wn {
struct UtilContext;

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

// The run-time error exit: "Runtime error: <code> PC=SSSS:OOOO" (0000:0000
// when the address is not known) through fatal_error. Never returns.
[[noreturn]] void runtime_error_exit(UtilContext& d, int code,
                                     std::optional<uint32_t> address = std::nullopt);
// The run-time error stop for file `name`, which failed the door: `why` says
// what is wrong with it and what to do (empty: what the code says), for the
// stop's record and standard error.
[[noreturn]] void file_fault_exit(UtilContext& d, int code, std::string_view name,
                                  std::string_view why);
// The run-time error number of an exception that escaped.
int runtime_error_code(std::exception_ptr e);
// "Runtime error: <code> PC=SSSS:OOOO".
std::string runtime_error_text(int code, std::optional<uint32_t> address);
// The same text written into `out` without allocating (a fault handler may
// use it); cut at the buffer's size. Returns the length written.
size_t format_runtime_error(std::span<char> out, int code, bool known, uint32_t address);

}  // namespace wn
