#pragma once
// The host's door file PCBOARD.SYS: a 144-byte primary area and a 1000-byte
// extension, held as one image for the whole call and written back at
// exactly the lengths read. Bytes no field names are carried through.
//
// Encodings: text fields are fixed width, space padded, no length byte;
// flags are two characters, "-1" on and " 0" off (most readers test only the
// first character); numbers are 16-bit little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/byte_fields.h"
#include "platform/clock.h"

namespace wn {
struct HostContext;
struct HostState;

struct DoorFile {
  static constexpr size_t kPrimarySize = 144;
  static constexpr size_t kExtensionSize = 1000;
  // The host's own layout ends here; release_door_file blanks up to it.
  static constexpr size_t kHostLayoutSize = 128;

  // Field offsets in the primary area.
  static constexpr size_t kDisplay = 0;             // flag
  static constexpr size_t kPrinter = 2;             // flag
  static constexpr size_t kPageBell = 4;            // flag
  static constexpr size_t kCallerAlarm = 6;         // flag
  static constexpr size_t kSysopNext = 8;           // char: ' ', 'N', 'X'
  static constexpr size_t kErrorCorrected = 9;      // flag
  static constexpr size_t kGraphics = 11;           // char: 'Y', 'N', '7'
  static constexpr size_t kDteSpeed = 13;           // text 5
  static constexpr size_t kConnectSpeed = 18;       // text 5
  static constexpr size_t kUserRecordNumber = 23;   // int16, 1-based
  static constexpr size_t kFirstName = 25;          // text 15
  static constexpr size_t kLogonMinute = 52;        // int16
  static constexpr size_t kPriorMinutes = 54;       // int16
  static constexpr size_t kLogonTime = 56;          // text 5, HH:MM
  static constexpr size_t kMinutesAllowed = 61;     // int16
  static constexpr size_t kKAllowed = 63;           // int16, 32767 = unlimited
  static constexpr size_t kConference = 65;         // byte
  static constexpr size_t kConferenceMinutes = 76;  // int16
  static constexpr size_t kCreditMinutes = 78;      // int16
  static constexpr size_t kLanguage = 80;           // text 4
  static constexpr size_t kFullName = 84;           // text 25
  static constexpr size_t kMinutesLeft = 109;       // int16
  static constexpr size_t kNode = 111;              // byte
  static constexpr size_t kConferenceNumber = 142;  // int16

  static constexpr size_t kSpeedWidth = 5;
  static constexpr size_t kFirstNameWidth = 15;
  static constexpr size_t kLogonTimeWidth = 5;
  static constexpr size_t kLanguageWidth = 4;
  static constexpr size_t kFullNameWidth = 25;

  std::array<uint8_t, kPrimarySize> primary{};
  std::array<uint8_t, kExtensionSize> extension{};
  size_t door_file_count = 0;      // bytes read into primary (<= 144)
  size_t door_file_ext_count = 0;  // bytes read into extension (<= 1000)

  // Flags: on() tests the first character only ('-'); is_minus_one() both.
  bool flag_on(size_t off) const { return primary[off] == '-'; }
  bool flag_is_minus_one(size_t off) const {
    return primary[off] == '-' && primary[off + 1] == '1';
  }
  void set_flag(size_t off, bool on) { put_text(primary, off, 2, on ? "-1" : " 0"); }

  bool display() const { return flag_on(kDisplay); }
  void set_display(bool on) { set_flag(kDisplay, on); }
  bool printer() const { return flag_on(kPrinter); }
  void set_printer(bool on) { set_flag(kPrinter, on); }
  bool page_bell() const { return flag_on(kPageBell); }
  void set_page_bell(bool on) { set_flag(kPageBell, on); }
  bool caller_alarm() const { return flag_on(kCallerAlarm); }
  void set_caller_alarm(bool on) { set_flag(kCallerAlarm, on); }
  bool error_corrected() const { return flag_on(kErrorCorrected); }
  void set_error_corrected(bool on) { set_flag(kErrorCorrected, on); }

  char sysop_next() const { return static_cast<char>(primary[kSysopNext]); }
  void set_sysop_next(char c) { primary[kSysopNext] = static_cast<uint8_t>(c); }
  char graphics() const { return static_cast<char>(primary[kGraphics]); }
  void set_graphics(char c) { primary[kGraphics] = static_cast<uint8_t>(c); }

  // A speed as the five-character fields hold it: as it is when it fits,
  // else in thousands ("115K" for 115200) or millions ("10M"); never cut to
  // another number.
  static std::string speed_field(std::string_view speed);

  // Raw fixed-width texts, padding included.
  std::string dte_speed() const { return get_text(primary, kDteSpeed, kSpeedWidth); }
  void set_dte_speed(std::string_view v) { put_text(primary, kDteSpeed, kSpeedWidth, v); }
  std::string connect_speed() const { return get_text(primary, kConnectSpeed, kSpeedWidth); }
  void set_connect_speed(std::string_view v) { put_text(primary, kConnectSpeed, kSpeedWidth, v); }
  std::string first_name() const { return get_text(primary, kFirstName, kFirstNameWidth); }
  void set_first_name(std::string_view v) { put_text(primary, kFirstName, kFirstNameWidth, v); }
  std::string logon_time() const { return get_text(primary, kLogonTime, kLogonTimeWidth); }
  void set_logon_time(std::string_view v) { put_text(primary, kLogonTime, kLogonTimeWidth, v); }
  std::string language() const { return get_text(primary, kLanguage, kLanguageWidth); }
  void set_language(std::string_view v) { put_text(primary, kLanguage, kLanguageWidth, v); }
  std::string full_name() const { return get_text(primary, kFullName, kFullNameWidth); }
  void set_full_name(std::string_view v) { put_text(primary, kFullName, kFullNameWidth, v); }

  int16_t user_record_number() const { return get_i16(primary, kUserRecordNumber); }
  void set_user_record_number(int16_t v) { put_i16(primary, kUserRecordNumber, v); }
  int16_t logon_minute() const { return get_i16(primary, kLogonMinute); }
  void set_logon_minute(int16_t v) { put_i16(primary, kLogonMinute, v); }
  int16_t prior_minutes() const { return get_i16(primary, kPriorMinutes); }
  void set_prior_minutes(int16_t v) { put_i16(primary, kPriorMinutes, v); }
  int16_t minutes_allowed() const { return get_i16(primary, kMinutesAllowed); }
  void set_minutes_allowed(int16_t v) { put_i16(primary, kMinutesAllowed, v); }
  int16_t k_allowed() const { return get_i16(primary, kKAllowed); }
  void set_k_allowed(int16_t v) { put_i16(primary, kKAllowed, v); }
  void set_conference(uint8_t v) { primary[kConference] = v; }
  int16_t conference_minutes() const { return get_i16(primary, kConferenceMinutes); }
  void set_conference_minutes(int16_t v) { put_i16(primary, kConferenceMinutes, v); }
  int16_t credit_minutes() const { return get_i16(primary, kCreditMinutes); }
  void set_credit_minutes(int16_t v) { put_i16(primary, kCreditMinutes, v); }
  int16_t minutes_left() const { return get_i16(primary, kMinutesLeft); }
  void set_minutes_left(int16_t v) { put_i16(primary, kMinutesLeft, v); }
  uint8_t node() const { return primary[kNode]; }
  void set_node(uint8_t v) { primary[kNode] = v; }
  void set_conference_number(int16_t v) { put_i16(primary, kConferenceNumber, v); }
};

// Reads PCBOARD.SYS from the system directory into the image (fatal 9990
// when it cannot be opened). A short file leaves the rest of the primary
// area zero; both counts are kept for the write-back.
void read_door_file(HostContext& d);
// The image names no caller: a blank or control character first in the
// full name, or a record number of "  " or "-1" (a door file the host left
// after a call, or released by the door).
bool names_no_caller(const DoorFile& f);
// read_door_file, then the no-caller stop (deleting $DOOR.BAT in modes
// '-', 'N', 'R') and the working values derived from the image.
void check_door_file(HostContext& d);
// Creates PCBOARD.SYS anew (fatal 112) with the conference from the user
// record, at exactly the lengths read.
void save_door_file(HostContext& d);
// Blanks bytes 9..127 so the host finds no caller, then save_door_file.
void release_door_file(HostContext& d);
// The local-mode image: caller "SYSOP", user record 1, 120 minutes, logged
// on at the clock's time.
void make_local_door_file(const platform::Clock& clock, HostState& h);
// The call's connect speed whole, blanks after it dropped: the working
// text, which holds what the door file's field may not.
std::string connect_speed_text(const HostState& h);

}  // namespace wn
