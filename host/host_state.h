#pragma once
// The call state and the host's records as the door holds them for one call.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/conference.h"
#include "host/door_file.h"
#include "host/drop_file.h"
#include "host/user_record.h"

namespace wn {

// The settings of PCBOARD.DAT the door keeps, by line number.
struct PcbConfig {
  std::string sysop_name;                    // 2, $SYSOP$
  bool local_graphics = false;               // 5, colour for the sysop in local mode
  std::string user_file;                     // 29
  std::string caller_log;                    // 30, node text appended on multi-node hosts
  std::string conference_file;               // 31, conference names
  std::string download_security;             // 33
  std::string node_status_file;              // 41
  std::string logoff_screen;                 // 47
  std::string port_line;                     // 52, as read (comment removed)
  int first_missing_line = 0;                // the first line read past the end, 0 for none
  std::string off_hook_command;              // 56
  bool ignore_cts = false;                   // 57
  bool off_hook_after_caller = false;        // 61
  bool keep_all_input = false;               // 71, on: filter_input_char drops nothing
  bool sysop_next_after = false;             // 78, sysop_next := 'X' after the caller
  bool subscription_check = false;           // 81
  bool esc_in_autoenter = false;             // 82, ESC allowed into self-ending fields
  int16_t keyboard_timeout = 0;              // 89, minutes, 0 = none
  bool multi_node = false;                   // 90
  std::string node_text;                     // 91, $NODE$
  int16_t chat_check_seconds = 0;            // 93
  std::string board_name;                    // 94, @BOARDNAME@
  std::string compressed_ext = ".ZIP";       // 96, at most 4
  std::array<std::string, 10> sysop_macros;  // 97..106, Shift-F1..F10
  std::string conference_marks;              // 107, at most 40
  bool event_set = false;                    // 112
  std::string event_time;                    // 113, HH:MM, at most 7
  int16_t event_before = 0;                  // 114, minutes off before the event
  bool event_no_shorten = false;             // 116
  int16_t printer_number = 0;                // 119, 1 = first printer, 0 = none
};

// Facts a drop-file host may not give; a macro for one it lacks shows
// nothing rather than a made-up value.
enum class Fact : uint8_t {
  city,
  home_phone,
  data_phone,
  times_on,
  last_date_on,
  last_time_on,
  expiry_date,
  file_counts,
  byte_totals,
  day_bytes,
  byte_limit,
  call_count,
  conference,
  event,
  sysop_name,
  board_name,
};

// The door's mode: the first character of the command line's third word,
// '-' when there is none. Any other character is kept as given and acts as
// none of these.
enum class DoorMode : char {
  normal = '-',      // an ordinary caller
  unwarned = 'N',    // an ordinary caller, never warned of the automatic disconnect
  untimed = 'R',     // neither the time limit nor a lost carrier ends the call
  local = 'K',       // local mode: the sysop at the keyboard
  logged_off = 'G',  // the door itself logs the caller off
};

// The modes of an ordinary caller: the time limit ends the call and a lost
// carrier is reported.
inline bool is_ordinary_caller(DoorMode m) {
  return m == DoorMode::normal || m == DoorMode::unwarned;
}

struct HostState {
  // Call state, read across the door.
  bool call_ending = false;  // only ever goes from false to true
  DoorMode door_mode = DoorMode::normal;
  bool local_mode = false;
  bool no_pause = false;
  bool serial_via_bios = true;
  // NOCD as it was at start: the carrier is taken as present. Read once, as
  // a listing checks the carrier every line.
  bool carrier_ignored = false;
  // The caller's port as the host set it up; the serial driver reads them.
  int16_t port_number = 0;    // 0 = no port; 1..8 (host configuration line 52)
  bool seven_bit = false;     // mask received bytes to 7 bits (door file graphics '7')
  std::string program_name;   // at most 20
  std::string config_name;    // at most 50
  std::string system_dir;     // at most 50
  std::string home_dir;       // at most 50
  std::string version_text;   // for the fatal-error record
  int32_t start_seconds = 0;  // seconds since midnight at program start

  // Names built at program start (upper case, at most 50).
  std::string door_bat_name;  // $DOOR.BAT in system_dir
  std::string door_sys_name;  // PCBOARD.SYS in system_dir
  std::string comspec;        // COMSPEC
  std::string ext_user_name;  // EXTUSER, default "EXTUSER"
  std::string confinfo_name;  // CONFINFO, default "CONFINFO"

  // Work-file and result-file names, built by door_start.
  std::string file_number_text;
  std::string scratch_name;  // $SCRATCH$
  std::string mail_name;     // $MAIL$
  std::string result_file;   // $R$, \$DOOR.RES
  std::string capture_file;
  std::string command_file;  // $DOOR.CMD in system_dir

  // The host's records, read once and written back by the door's exit.
  DoorFile door_file;
  UserRecord user;
  PcbConfig pcb;
  // Set once pcb holds the host's settings (from PCBOARD.DAT, or what a
  // drop file gives of them).
  bool pcboard_read = false;

  // Where the caller's facts came from: the host's tree of files, or a drop
  // file (nothing is then written back to the host).
  DropKind drop_kind = DropKind::none;
  std::string drop_file_name;  // as given on the command line
  std::string line_choice;     // the caller's line a drop file names; COMDEV wins
  bool own_log = false;        // caller_log is the door's own, made when missing
  uint32_t missing_facts = 0;  // bit per Fact
  bool from_drop_file() const { return drop_kind != DropKind::none; }
  bool lacks(Fact f) const { return (missing_facts >> static_cast<unsigned>(f)) & 1u; }
  void set_lacking(Fact f) { missing_facts |= 1u << static_cast<unsigned>(f); }

  // Working values derived from them.
  std::string connect_text;  // at most 8: a speed whole, which the door file's field may not hold
  std::string dte_text;      // the same for the DTE speed; empty: the door file's
  bool local_connection = true;  // set only by check_door_file
  bool graphics_on = false;
  bool printer_echo = false;      // send_raw's printer copy (sysop's Alt-P)
  std::string caller_first_name;  // at most 20
  std::string caller_full_name;   // at most 30
  std::string caller_language;    // at most 4
  int16_t security = 0;
  int16_t current_conference = 0;
  std::string default_colour = "0";  // at most 12, for $DEFAULT$

  // Conferences.
  ConferenceRecord conference;  // the one record in memory
  int16_t highest_conference = 0;
  int16_t ext_conferences = 90;
  std::vector<uint8_t> ext_record;            // ext_conferences * 5 + 319 once opened
  std::string message_base;                   // conference 0's message base path
  std::array<uint8_t, 128> message_header{};  // cleared until total_calls

  // Logoff.
  bool event_ran = false;
  bool logoff_done = false;
};

}  // namespace wn
