/*
 * Turns a run-time error number, a failed file or an escaped exception into the door's fatal stop.
 * The text is built by one formatter that works in a caller's buffer, while details about a file
 * go separately into d.util.stop_hint. That hint is filled before fatal_error is called, because
 * the call does not come back.
 */
#include "util/runtime_error.h"

#include <ios>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/dos_files.h"
#include "platform/dos_path.h"
#include "platform/file_access.h"
#include "util/fatal_error.h"
#include "util/util_context.h"

namespace wn {

// Characters past the end of out are dropped, and no terminating zero is written, so the caller
// must use the returned length. Code 5 at known address 0x12345678 gives "Runtime error: 5
// PC=1234:5678".
size_t format_runtime_error(std::span<char> out, int code, bool known, uint32_t address) {
  size_t len = 0;
  auto add = [&](char c) {
    if (len < out.size()) out[len++] = c;
  };
  for (const char* s = "Runtime error: "; *s; ++s) add(*s);
  char digits[12];
  int k = 0;
  // A negative code is shown as 0.
  unsigned n = code < 0 ? 0u : static_cast<unsigned>(code);
  // Digits come out lowest first: 203 is stored as 3, 0, 2 and then added backwards. The do loop
  // runs at least once, so 0 still gives a digit.
  do digits[k++] = static_cast<char>('0' + n % 10), n /= 10;
  while (n > 0 && k < 12);
  while (k > 0) add(digits[--k]);
  for (const char* s = " PC="; *s; ++s) add(*s);
  auto hex4 = [&](unsigned v) {
    for (int shift = 12; shift >= 0; shift -= 4) add("0123456789ABCDEF"[(v >> shift) & 0xF]);
  };
  hex4(known ? address >> 16 : 0);
  add(':');
  hex4(known ? address & 0xFFFF : 0);
  return len;
}

std::string runtime_error_text(int code, std::optional<uint32_t> address) {
  // The longest text is 38 characters: 15 for the heading, 10 digits, 4 for " PC=" and 9 for the
  // address.
  char buf[128];
  size_t len = format_runtime_error(buf, code, address.has_value(), address.value_or(0));
  return std::string(buf, len);
}

namespace {

std::string advice(const std::string& words) { return words.empty() ? "" : "; " + words; }

// A file error's record names the file the door last named, as DOS and as
// Linux, and why it failed (`why`, else what the code says; a drive mapping
// at fault names its setting).
void name_the_file(UtilContext& d, int code, std::string_view why = {}) {
  const std::string& name = d.util.current_file_name;
  // A hint that is already set wins, even over a why given by the caller.
  if (name.empty() || !d.util.stop_hint.empty()) return;
  const platform::ResolvedPath r = platform::resolve_dos_path(name);
  const platform::NameProblem p = platform::explain_dos_name(name);
  std::string hint = "file " + name;
  if (!r.error) hint += " (" + platform::absolute_path(r.path) + ")";
  // The order matters: the caller's reason first, then read and write failures, then a fault in
  // the name, which explains more than a bare "not found" or "access denied".
  if (!why.empty())
    hint.append(": ").append(why);
  else if (code == kRuntimeReadError)
    hint += ": it could not be read whole; check the disk it is on";
  else if (code == kRuntimeWriteError)
    hint +=
        ": it could not be written whole (a full disk, a quota, a file-size limit or a disk "
        "error); free space or mend the disk";
  else if (!p.words.empty())
    hint += ": " + p.words;
  else if (code == kRuntimeAccessDenied)
    hint +=
        ": it has no write bit, or the door's user may not write it" +
        (r.error ? std::string() : advice(platform::write_advice(platform::absolute_path(r.path))));
  else if (code == kRuntimeFileNotFound)
    hint += ": not found";
  else if (code == platform::kDosTooManyFiles)
    hint += ": too many files open; raise the door's limit of open files (ulimit -n)";
  else
    hint += ": DOS error " + std::to_string(code);
  d.util.stop_hint = std::move(hint);
}

}  // namespace

void runtime_error_exit(UtilContext& d, int code, std::optional<uint32_t> address) {
  // Other codes, such as a range check, leave the hint as it was.
  if (code == kRuntimeFileNotFound || code == kRuntimePathNotFound || code == kRuntimeAccessDenied)
    name_the_file(d, code);
  fatal_error(d, runtime_error_text(code, address));
}

void file_fault_exit(UtilContext& d, int code, std::string_view name, std::string_view why) {
  // Set first, since name_the_file takes the name from here.
  d.util.current_file_name = std::string(name.substr(0, 64));
  name_the_file(d, code, why);
  fatal_error(d, runtime_error_text(code, std::nullopt));
}

int runtime_error_code(std::exception_ptr e) {
  try {
    // Rethrowing is how the exception's type is learned; a null pointer throws nothing and falls
    // through to 217.
    if (e) std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    return kRuntimeHeapOverflow;
  } catch (const std::invalid_argument&) {
    return kRuntimeBadNumber;
  } catch (const std::out_of_range&) {
    return kRuntimeRangeCheck;
  } catch (const std::length_error&) {
    return kRuntimeRangeCheck;
  } catch (const std::ios_base::failure&) {
    return kRuntimeReadError;
  } catch (...) {
  }
  return kRuntimeUnhandled;
}

}  // namespace wn
