#pragma once
// The one-file descriptions of a call that most hosts leave for a door:
// DOOR32.SYS (11 lines) and DOOR.SYS (52 lines; the first 31 are the
// original form and are all a host must write). Plain text, CR LF or LF
// line ends, read line by line; lines after the last one the door uses are
// ignored. This is a parser only: what the facts become for the call is
// drop_host's business.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wn {

enum class DropKind : uint8_t { none, door32, door_sys };

// The kind a file name stands for, by its last component in any case:
// "door32.sys" or "door.sys"; none for any other name.
DropKind drop_kind_of(std::string_view path);
// "DOOR32.SYS" or "DOOR.SYS".
std::string_view drop_kind_name(DropKind kind);

// How the caller is connected.
enum class CommType : uint8_t { local = 0, serial = 1, telnet = 2 };

// What a drop file tells of the caller. Texts are as written, trailing
// blanks removed; dates are YYMMDD; a number a file leaves blank is -1.
struct DropFacts {
  DropKind kind = DropKind::none;
  CommType comm = CommType::local;
  int32_t com_port = 0;  // DOOR.SYS COMn: (0 for COM0:)
  int32_t handle = -1;   // DOOR32.SYS: the inherited descriptor, -1 for none
  // DOOR32.SYS: what is wrong with line 2 when the door has to take the
  // caller's line from it (empty when it names a descriptor). The line is
  // read only then: COMDEV, or comm type 0, makes it unused.
  std::string handle_problem;
  std::string baud;       // connect speed, digits
  std::string dte_speed;  // DOOR.SYS line 5, as written
  std::string real_name;
  std::string alias;
  std::string city;
  std::string home_phone;
  std::string data_phone;
  std::string sysop_name;
  std::string event_time;
  std::string last_date_on;  // YYMMDD, empty when not given
  std::string last_time_on;  // HH:MM, empty when not given
  std::string expiry_date;   // YYMMDD, empty when not given
  int32_t security = 0;
  int32_t minutes_left = 0;
  int32_t node = 0;
  int32_t times_on = -1;
  int32_t uploads = -1;
  int32_t downloads = -1;
  int32_t day_k = -1;    // kilobytes downloaded today
  int32_t k_limit = -1;  // daily kilobyte limit
  int32_t page_length = -1;
  int32_t upload_k = -1;    // kilobytes uploaded, all calls
  int32_t download_k = -1;  // kilobytes downloaded, all calls
  char graphics = 'N';      // 'Y' ANSI, 'N' plain, '7' plain on seven bits
  bool display = true;
  bool printer = false;
  bool page_bell = false;
  bool caller_alarm = false;
  bool expert = false;
  bool error_corrected = false;
};

// A parse: the facts, or the first line that is missing or unusable.
struct DropParse {
  DropFacts facts;
  int error_line = 0;  // 1-based; 0 when the file was usable
  std::string error;   // what is wrong with that line
  bool ok() const { return error_line == 0; }
};

// The most of a drop file the parser looks at; both layouts fit many times.
inline constexpr size_t kDropFileMaxBytes = 16384;

// Parses the bytes of a drop file of the given kind (at most
// kDropFileMaxBytes are looked at). A Ctrl-Z ends the text, as DOS editors
// left it.
DropParse parse_drop_file(DropKind kind, std::string_view bytes);

}  // namespace wn
