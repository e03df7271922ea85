/*
 * Keeps the whole configuration as one raw byte array and turns fields into values only when
 * asked. Each getter decodes its field from the array and each setter encodes into it, so there is
 * no second copy to fall out of step. bytes() hands out the same array for loading or saving a
 * record whole. The offsets are chained, each built from the one before, so a changed width moves
 * everything after it. A field's width is therefore stated twice, in the offset chain and in its
 * accessors, and the two must agree.
 */
#pragma once
// The door's configuration record: 1568 bytes, one record a file, written by
// the setup program and read by the door at every start. Little-endian;
// the reserved ranges (261-264, 273, 530-787, 795-1050) keep their place.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/byte_fields.h"

namespace wn {

// The class checks no ranges: a number is stored as given and read back as it lies in the record,
// so limits are up to the code that uses it. Setters change memory only; nothing here reaches a
// file.
class DoorConfig {
 public:
  static constexpr size_t kSize = 1568;

  // Field offsets: the arithmetic is the layout.
  static constexpr size_t kMinSecurity = 0;                              // 16-bit
  // A string of 255 takes 256 bytes in the chain, one more than its text: 2 + 256 puts the next
  // field at 258.
  static constexpr size_t kBbsName = 2;                                  // string of 255
  static constexpr size_t kHeaderType = kBbsName + 256;                  // 258, 16-bit
  static constexpr size_t kForceGraphics = kHeaderType + 2;              // 260, flag
  // One byte for the flag at 260, then the four reserved bytes 261-264, gives 265.
  static constexpr size_t kWallSize = kForceGraphics + 1 + 4;            // 265, 16-bit
  static constexpr size_t kCallersShown = kWallSize + 2;                 // 267, 16-bit
  static constexpr size_t kShowStats = kCallersShown + 2;                // 269, flag
  static constexpr size_t kShowLocalCallers = kShowStats + 1;            // 270, flag
  static constexpr size_t kShowCallers = kShowLocalCallers + 1;          // 271, flag
  static constexpr size_t kMakeBulletin = kShowCallers + 1;              // 272, flag
  // The step of 2 is the flag at 272 and the reserved byte 273.
  static constexpr size_t kBulletinFile = kMakeBulletin + 2;             // 274, string of 255
  // 274 + 256 ends the string at 530; the 258 reserved bytes up to 787 follow.
  static constexpr size_t kEntryMinutes = kBulletinFile + 256 + 258;     // 788, 16-bit
  static constexpr size_t kShowNewUsers = kEntryMinutes + 2;             // 790, flag
  static constexpr size_t kNewUserListSecurity = kShowNewUsers + 1;      // 791, 16-bit
  static constexpr size_t kNewUserSecurity = kNewUserListSecurity + 2;   // 793, 16-bit
  static constexpr size_t kAskUnvalidated = kNewUserSecurity + 2 + 256;  // 1051, flag
  static constexpr size_t kShowWall = kAskUnvalidated + 1;               // 1052, flag
  static constexpr size_t kSysopAwayText = kShowWall + 1;                // 1053, string of 255
  static constexpr size_t kSysopHomeText = kSysopAwayText + 256;         // 1309, string of 255
  static constexpr size_t kPauseAfterLists = kSysopHomeText + 256;       // 1565, flag
  static constexpr size_t kStatsDesign = kPauseAfterLists + 1;           // 1566, 16-bit
  // Stops the build when a width in the chain changes the total: 1566 + 2 must stay 1568. Two
  // errors that cancel out would still pass.
  static_assert(kStatsDesign + 2 == kSize);

  // A view, not a copy: bytes written through it show in the getters at once, and it must not
  // outlive this object.
  std::span<uint8_t> bytes() { return bytes_; }
  std::span<const uint8_t> bytes() const { return bytes_; }

  int16_t min_security() const { return get_i16(bytes_, kMinSecurity); }
  std::string bbs_name() const { return get_pstring(bytes_, kBbsName, 255); }
  int16_t header_type() const { return get_i16(bytes_, kHeaderType); }
  // Flags read as true for any nonzero byte, so a record holding 255 there works like one holding
  // 1.
  bool force_graphics() const { return bytes_[kForceGraphics] != 0; }
  int16_t wall_size() const { return get_i16(bytes_, kWallSize); }
  int16_t callers_shown() const { return get_i16(bytes_, kCallersShown); }
  bool show_stats() const { return bytes_[kShowStats] != 0; }
  bool show_local_callers() const { return bytes_[kShowLocalCallers] != 0; }
  bool show_callers() const { return bytes_[kShowCallers] != 0; }
  bool make_bulletin() const { return bytes_[kMakeBulletin] != 0; }
  std::string bulletin_file() const { return get_pstring(bytes_, kBulletinFile, 255); }
  int16_t entry_minutes() const { return get_i16(bytes_, kEntryMinutes); }
  bool show_new_users() const { return bytes_[kShowNewUsers] != 0; }
  int16_t new_user_list_security() const { return get_i16(bytes_, kNewUserListSecurity); }
  int16_t new_user_security() const { return get_i16(bytes_, kNewUserSecurity); }
  bool ask_unvalidated() const { return bytes_[kAskUnvalidated] != 0; }
  bool show_wall() const { return bytes_[kShowWall] != 0; }
  std::string sysop_away_text() const { return get_pstring(bytes_, kSysopAwayText, 255); }
  std::string sysop_home_text() const { return get_pstring(bytes_, kSysopHomeText, 255); }
  bool pause_after_lists() const { return bytes_[kPauseAfterLists] != 0; }
  int16_t stats_design() const { return get_i16(bytes_, kStatsDesign); }

  void set_min_security(int16_t v) { put_i16(bytes_, kMinSecurity, v); }
  void set_bbs_name(std::string_view v) { put_pstring(bytes_, kBbsName, 255, v); }
  void set_header_type(int16_t v) { put_i16(bytes_, kHeaderType, v); }
  // A bool becomes exactly 1 or 0, so setting a flag also replaces any other nonzero value the
  // record had.
  void set_force_graphics(bool v) { bytes_[kForceGraphics] = v; }
  void set_wall_size(int16_t v) { put_i16(bytes_, kWallSize, v); }
  void set_callers_shown(int16_t v) { put_i16(bytes_, kCallersShown, v); }
  void set_show_stats(bool v) { bytes_[kShowStats] = v; }
  void set_show_local_callers(bool v) { bytes_[kShowLocalCallers] = v; }
  void set_show_callers(bool v) { bytes_[kShowCallers] = v; }
  void set_make_bulletin(bool v) { bytes_[kMakeBulletin] = v; }
  void set_bulletin_file(std::string_view v) { put_pstring(bytes_, kBulletinFile, 255, v); }
  void set_entry_minutes(int16_t v) { put_i16(bytes_, kEntryMinutes, v); }
  void set_show_new_users(bool v) { bytes_[kShowNewUsers] = v; }
  void set_new_user_list_security(int16_t v) { put_i16(bytes_, kNewUserListSecurity, v); }
  void set_new_user_security(int16_t v) { put_i16(bytes_, kNewUserSecurity, v); }
  void set_ask_unvalidated(bool v) { bytes_[kAskUnvalidated] = v; }
  void set_show_wall(bool v) { bytes_[kShowWall] = v; }
  void set_sysop_away_text(std::string_view v) { put_pstring(bytes_, kSysopAwayText, 255, v); }
  void set_sysop_home_text(std::string_view v) { put_pstring(bytes_, kSysopHomeText, 255, v); }
  void set_pause_after_lists(bool v) { bytes_[kPauseAfterLists] = v; }
  void set_stats_design(int16_t v) { put_i16(bytes_, kStatsDesign, v); }

 private:
  // The braces zero all 1568 bytes, so before a record is loaded the flags read false and the
  // reserved ranges hold zeros rather than leftover memory.
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace wn
