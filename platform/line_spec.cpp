/*
 * Turns the COMDEV text into a LineSpec and the CALLER_CHARSET text into a CallerCharset, without
 * opening or checking the line itself. The prefixed forms are tried first and the first that
 * parses returns; whatever is left is taken as a device path. Neither parser reports an error, so
 * a mistyped setting shows up later or falls back to a default.
 */
#include "platform/line_spec.h"

#include <cctype>
#include <string>

#include "platform/caller_line.h"

namespace wn::platform {
namespace {

// All digits, at most `max`.
bool parse_number(std::string_view s, long max, long& n) {
  if (s.empty() || s.size() > 10) return false;
  n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n <= max;
}

bool parse_descriptor(std::string_view rest, int& fd) {
  long n = 0;
  // The limit also makes the narrowing to int below lossless.
  if (!parse_number(rest, 1'000'000, n)) return false;
  fd = static_cast<int>(n);
  return true;
}

// HOST:PORT, the host possibly in brackets (an IPv6 address).
bool parse_host_port(std::string_view rest, std::string& host, std::string& port) {
  size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view h = rest.substr(0, colon);
  long n = 0;
  // Port 0 is refused, as are an empty port and one above 65535; host and port are written only
  // once both parts have passed.
  if (!parse_number(rest.substr(colon + 1), 65535, n) || n == 0) return false;
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h.empty()) return false;
  host = std::string(h);
  port = std::to_string(n);
  return true;
}

}  // namespace

LineSpec parse_line_spec(std::string_view comdev, int port_number) {
  LineSpec spec;
  spec.name = std::string(comdev);
  if (comdev.empty()) {
    spec.path = default_line_device(port_number);
    spec.name = spec.path;
    return spec;
  }
  if (comdev == "stdio") {
    spec.kind = LineSpec::Kind::stdio;
    return spec;
  }
  // The prefix alone does not decide: when the rest is not a number in range, the tests go on with
  // the next form.
  if (comdev.starts_with("fd:") && parse_descriptor(comdev.substr(3), spec.fd)) {
    spec.kind = LineSpec::Kind::descriptor;
    return spec;
  }
  if (comdev.starts_with("telnet:") && parse_descriptor(comdev.substr(7), spec.fd)) {
    spec.kind = LineSpec::Kind::descriptor;
    spec.telnet = true;
    return spec;
  }
  if (comdev.starts_with("tcp:") && parse_host_port(comdev.substr(4), spec.host, spec.port)) {
    spec.kind = LineSpec::Kind::connect;
    return spec;
  }
  // No form matched, so the whole text becomes the path and kind stays as constructed; "fd:x" and
  // "tcp:host" end here too.
  spec.path = spec.name;
  return spec;
}

CallerCharset parse_caller_charset(std::string_view setting) {
  std::string s;
  for (char c : setting) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (s == "utf8" || s == "utf-8") return CallerCharset::utf8;
  if (s == "auto") return CallerCharset::automatic;
  // Empty and unknown values both give cp437, and the caller cannot tell them apart.
  return CallerCharset::cp437;
}

}  // namespace wn::platform
