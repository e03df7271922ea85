/*
 * Turns two text settings, the caller's line and its character set, into values the program can
 * act on. Each form of the line is tried in turn, and a value that fits none comes back as an
 * unknown kind instead of an error. The problem functions then put a bad value into words, so
 * parsing itself reports nothing. No state is kept between calls, and nothing is opened here.
 */
#include "common/line_choice.h"

#include <cctype>
#include <string>

namespace wn {
namespace {

// All digits, at most `max`.
bool parse_number(std::string_view s, long max, long& n) {
  // The length cap comes before the sum, so n never grows past ten digits; leading zeros count
  // towards the ten.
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
  if (!parse_number(rest, kMaxLineDescriptor, n)) return false;
  // Written only on success, so a bad rest leaves the choice's fd at -1.
  fd = static_cast<int>(n);
  return true;
}

// HOST:PORT, the host possibly in brackets (an IPv6 address).
bool parse_host_port(std::string_view rest, std::string& host, std::string& port) {
  // The last colon splits, so an IPv6 host keeps its own: "[::1]:2323" gives host "::1" and port
  // "2323".
  size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view h = rest.substr(0, colon);
  long n = 0;
  if (!parse_number(rest.substr(colon + 1), 65535, n) || n == 0) return false;
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h.empty()) return false;
  host = std::string(h);
  // Rebuilt from the number, which drops leading zeros: "0080" becomes "80".
  port = std::to_string(n);
  return true;
}

}  // namespace

std::string default_line_device(int port_number) {
  return "/dev/ttyS" + std::to_string(port_number - 1);
}

LineChoice parse_line_choice(std::string_view comdev, int port_number) {
  LineChoice choice;
  choice.name = std::string(comdev);
  // Must come before the front() calls below, which need a non-empty string. Kind stays at its
  // default, device.
  if (comdev.empty()) {
    choice.path = default_line_device(port_number);
    choice.name = choice.path;
    return choice;
  }
  if (comdev == "stdio") {
    choice.kind = LineChoice::Kind::stdio;
    return choice;
  }
  // A bad rest such as "fd:x" fails here, matches no later form and ends as unknown.
  if (comdev.starts_with("fd:") && parse_descriptor(comdev.substr(3), choice.fd)) {
    choice.kind = LineChoice::Kind::descriptor;
    return choice;
  }
  if (comdev.starts_with("telnet:") && parse_descriptor(comdev.substr(7), choice.fd)) {
    choice.kind = LineChoice::Kind::descriptor;
    choice.telnet = true;
    return choice;
  }
  if (comdev.starts_with("tcp:") && parse_host_port(comdev.substr(4), choice.host, choice.port)) {
    choice.kind = LineChoice::Kind::connect;
    return choice;
  }
  // A device is named by its path ("/dev/ttyUSB0", or relative as "./pty").
  if (comdev.front() == '/' || comdev.front() == '.') {
    choice.path = choice.name;
    return choice;
  }
  choice.kind = LineChoice::Kind::unknown;
  return choice;
}

std::optional<CallerCharset> caller_charset_of(std::string_view setting) {
  // Case and surrounding blanks are the sysop's typing, not a choice.
  while (!setting.empty() && std::isspace(static_cast<unsigned char>(setting.front())))
    setting.remove_prefix(1);
  while (!setting.empty() && std::isspace(static_cast<unsigned char>(setting.back())))
    setting.remove_suffix(1);
  std::string s;
  // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
  for (char c : setting) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (s.empty() || s == "cp437") return CallerCharset::cp437;
  if (s == "utf8" || s == "utf-8") return CallerCharset::utf8;
  if (s == "auto") return CallerCharset::automatic;
  return std::nullopt;
}

CallerCharset parse_caller_charset(std::string_view setting) {
  return caller_charset_of(setting).value_or(CallerCharset::cp437);
}

std::string line_choice_problem(const LineChoice& choice) {
  if (choice.kind != LineChoice::Kind::unknown) return {};
  return "COMDEV=" + choice.name +
         " is not a form of the caller's line; set COMDEV to a device path (/dev/ttyS0), fd:N, "
         "telnet:N, tcp:HOST:PORT or stdio";
}

std::string caller_charset_problem(std::string_view setting) {
  // Asks the optional form, since parse_caller_charset would hide an unknown value behind cp437.
  if (caller_charset_of(setting)) return {};
  return "CALLER_CHARSET=" + std::string(setting) +
         " is not a character set of the door, so the caller gets code page 437; set "
         "CALLER_CHARSET to cp437, utf8 or auto";
}

}  // namespace wn
