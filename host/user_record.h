#pragma once
// The caller's 400-byte record of the host's user file, read and written
// whole. Little-endian; texts are fixed width and space padded, dates
// YYMMDD, times HH:MM; the byte counters are 8-byte MBF reals (converted by
// the util layer). The bytes no field names (99-100, 193-207, 224-389, 392,
// 395) are carried through.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/byte_fields.h"

namespace wn {
struct DoorFile;
struct HostContext;

struct UserRecord {
  static constexpr size_t kSize = 400;

  // Field widths.
  static constexpr size_t kUserNameWidth = 25;
  static constexpr size_t kCityWidth = 24;
  static constexpr size_t kPasswordWidth = 12;
  static constexpr size_t kPhoneWidth = 13;
  static constexpr size_t kDateWidth = 6;
  static constexpr size_t kTimeWidth = 5;
  static constexpr size_t kCommentWidth = 30;
  static constexpr size_t kMbfWidth = 8;

  // Field offsets: the arithmetic is the layout; a bare number after a
  // field's width skips bytes no field names.
  static constexpr size_t kUserName = 0;                                     // text
  static constexpr size_t kCity = kUserName + kUserNameWidth;                // 25, text
  static constexpr size_t kPassword = kCity + kCityWidth;                    // 49, text
  static constexpr size_t kDataPhone = kPassword + kPasswordWidth;           // 61, text
  static constexpr size_t kHomePhone = kDataPhone + kPhoneWidth;             // 74, text
  static constexpr size_t kLastDateOn = kHomePhone + kPhoneWidth;            // 87, YYMMDD
  static constexpr size_t kLastTimeOn = kLastDateOn + kDateWidth;            // 93, HH:MM
  static constexpr size_t kExpert = kLastTimeOn + kTimeWidth;                // 98, char 'Y'
  static constexpr size_t kLastDirScan = kExpert + 1 + 2;                    // 101, YYMMDD
  static constexpr size_t kSecurityLevel = kLastDirScan + kDateWidth;        // 107, uint8
  static constexpr size_t kTimesOn = kSecurityLevel + 1;                     // 108, int16
  static constexpr size_t kPageLength = kTimesOn + 2;                        // 110, uint8
  static constexpr size_t kUploads = kPageLength + 1;                        // 111, int16
  static constexpr size_t kDownloads = kUploads + 2;                         // 113, int16
  static constexpr size_t kDayBytes = kDownloads + 2;                        // 115, MBF
  static constexpr size_t kComment1 = kDayBytes + kMbfWidth;                 // 123, text
  static constexpr size_t kComment2 = kComment1 + kCommentWidth;             // 153, text
  static constexpr size_t kMinutesToday = kComment2 + kCommentWidth;         // 183, int16
  static constexpr size_t kExpiryDate = kMinutesToday + 2;                   // 185, YYMMDD
  static constexpr size_t kExpiredSecurity = kExpiryDate + kDateWidth;       // 191, uint8
  static constexpr size_t kLastConference = kExpiredSecurity + 1;            // 192, uint8
  static constexpr size_t kTotalDlBytes = kLastConference + 1 + 15;          // 208, MBF
  static constexpr size_t kTotalUlBytes = kTotalDlBytes + kMbfWidth;         // 216, MBF
  static constexpr size_t kExtUserRecord = kTotalUlBytes + kMbfWidth + 166;  // 390, int16
  static constexpr size_t kConfShown = kExtUserRecord + 2 + 1;               // 393, uint8
  static constexpr size_t kFileNumber = kConfShown + 1;                      // 394, uint8
  static constexpr size_t kEarnedK = kFileNumber + 1 + 1;                    // 396, uint16
  static constexpr size_t kLastConferenceWord = kEarnedK + 2;                // 398, int16
  static_assert(kLastConferenceWord + 2 == kSize);

  using Mbf8 = std::array<uint8_t, kMbfWidth>;

  std::array<uint8_t, kSize> bytes{};

  // Raw fixed-width texts, padding included.
  std::string user_name() const { return get_text(bytes, kUserName, kUserNameWidth); }
  void set_user_name(std::string_view v) { put_text(bytes, kUserName, kUserNameWidth, v); }
  std::string city() const { return get_text(bytes, kCity, kCityWidth); }
  void set_city(std::string_view v) { put_text(bytes, kCity, kCityWidth, v); }
  std::string password() const { return get_text(bytes, kPassword, kPasswordWidth); }
  void set_password(std::string_view v) { put_text(bytes, kPassword, kPasswordWidth, v); }
  std::string data_phone() const { return get_text(bytes, kDataPhone, kPhoneWidth); }
  void set_data_phone(std::string_view v) { put_text(bytes, kDataPhone, kPhoneWidth, v); }
  std::string home_phone() const { return get_text(bytes, kHomePhone, kPhoneWidth); }
  void set_home_phone(std::string_view v) { put_text(bytes, kHomePhone, kPhoneWidth, v); }
  std::string last_date_on() const { return get_text(bytes, kLastDateOn, kDateWidth); }
  void set_last_date_on(std::string_view v) { put_text(bytes, kLastDateOn, kDateWidth, v); }
  std::string last_time_on() const { return get_text(bytes, kLastTimeOn, kTimeWidth); }
  void set_last_time_on(std::string_view v) { put_text(bytes, kLastTimeOn, kTimeWidth, v); }
  char expert() const { return static_cast<char>(bytes[kExpert]); }
  void set_expert(char c) { bytes[kExpert] = static_cast<uint8_t>(c); }
  void set_last_dir_scan(std::string_view v) { put_text(bytes, kLastDirScan, kDateWidth, v); }
  std::string comment1() const { return get_text(bytes, kComment1, kCommentWidth); }
  void set_comment1(std::string_view v) { put_text(bytes, kComment1, kCommentWidth, v); }
  std::string comment2() const { return get_text(bytes, kComment2, kCommentWidth); }
  void set_comment2(std::string_view v) { put_text(bytes, kComment2, kCommentWidth, v); }
  // '0' first: the record never expires.
  std::string expiry_date() const { return get_text(bytes, kExpiryDate, kDateWidth); }
  void set_expiry_date(std::string_view v) { put_text(bytes, kExpiryDate, kDateWidth, v); }

  uint8_t security_level() const { return bytes[kSecurityLevel]; }
  void set_security_level(uint8_t v) { bytes[kSecurityLevel] = v; }
  int16_t times_on() const { return get_i16(bytes, kTimesOn); }
  void set_times_on(int16_t v) { put_i16(bytes, kTimesOn, v); }
  uint8_t page_length() const { return bytes[kPageLength]; }
  void set_page_length(uint8_t v) { bytes[kPageLength] = v; }
  int16_t uploads() const { return get_i16(bytes, kUploads); }
  void set_uploads(int16_t v) { put_i16(bytes, kUploads, v); }
  int16_t downloads() const { return get_i16(bytes, kDownloads); }
  void set_downloads(int16_t v) { put_i16(bytes, kDownloads, v); }
  int16_t minutes_today() const { return get_i16(bytes, kMinutesToday); }
  void set_minutes_today(int16_t v) { put_i16(bytes, kMinutesToday, v); }
  uint8_t expired_security() const { return bytes[kExpiredSecurity]; }
  void set_expired_security(uint8_t v) { bytes[kExpiredSecurity] = v; }
  // 0 or 255: the conference is last_conference_word's.
  uint8_t last_conference() const { return bytes[kLastConference]; }
  void set_last_conference(uint8_t v) { bytes[kLastConference] = v; }
  void set_ext_user_record(int16_t v) { put_i16(bytes, kExtUserRecord, v); }
  // The conference $CONF$ shows.
  uint8_t conf_shown() const { return bytes[kConfShown]; }
  void set_conf_shown(uint8_t v) { bytes[kConfShown] = v; }
  // The number in the work-file names.
  uint8_t file_number() const { return bytes[kFileNumber]; }
  void set_file_number(uint8_t v) { bytes[kFileNumber] = v; }
  uint16_t earned_k() const { return get_u16(bytes, kEarnedK); }
  void set_earned_k(uint16_t v) { put_u16(bytes, kEarnedK, v); }
  int16_t last_conference_word() const { return get_i16(bytes, kLastConferenceWord); }
  void set_last_conference_word(int16_t v) { put_i16(bytes, kLastConferenceWord, v); }

  // The MBF counters as their 8 raw bytes.
  Mbf8 mbf(size_t off) const {
    Mbf8 m{};
    for (size_t i = 0; i < kMbfWidth; ++i) m[i] = bytes[off + i];
    return m;
  }
  void set_mbf(size_t off, const Mbf8& m) {
    for (size_t i = 0; i < kMbfWidth; ++i) bytes[off + i] = m[i];
  }
  Mbf8 day_bytes() const { return mbf(kDayBytes); }
  void set_day_bytes(const Mbf8& m) { set_mbf(kDayBytes, m); }
  Mbf8 total_dl_bytes() const { return mbf(kTotalDlBytes); }
  void set_total_dl_bytes(const Mbf8& m) { set_mbf(kTotalDlBytes, m); }
  Mbf8 total_ul_bytes() const { return mbf(kTotalUlBytes); }
  void set_total_ul_bytes(const Mbf8& m) { set_mbf(kTotalUlBytes, m); }
};

// Reads record user_record_number - 1 of the user file (PCBOARD.DAT line
// 29) and derives security, current_conference and caller_full_name.
void load_user(HostContext& d);
// Writes the whole record back in place (save_user settles the time first).
void write_user_record(HostContext& d);
// The @BYTESLEFT@ figure in kilobytes, 0..65535, from the door file's
// allowance and the user record's earned and day's bytes.
int32_t k_bytes_left(const DoorFile& f, const UserRecord& u);

}  // namespace wn
