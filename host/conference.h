#pragma once
// The door's conference information file CONFINFO: one 473-byte record per
// conference, built from the host's conference names file (33 lines per
// conference) when it is missing, together with an empty EXTUSER. And the
// host's count of calls from the main message base header.
//
// Texts are length-prefixed (size includes the length byte), integers
// 16-bit little-endian, flags one byte 0/1, unfilled bytes 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/byte_fields.h"

namespace wn {
struct HostContext;

struct ConferenceRecord {
  static constexpr size_t kSize = 473;

  static constexpr size_t kName = 0;          // pstring 10, block line 1
  static constexpr size_t kFlag4 = 11;        // flag, block line 4
  static constexpr size_t kFlag5 = 12;        // flag, block line 5
  static constexpr size_t kFlag6 = 13;        // flag, block line 6
  static constexpr size_t kNumber7 = 14;      // int16, block line 7
  static constexpr size_t kNumber8 = 16;      // int16, block line 8
  static constexpr size_t kNumber9 = 18;      // int16, block line 9
  static constexpr size_t kMessageBase = 20;  // pstring 31, block line 10
  static constexpr size_t kFlag2 = 406;       // flag, block line 2
  static constexpr size_t kMarked = 440;      // flag, from conference_marks
  static constexpr size_t kStamp = 441;       // pstring 15
  static constexpr size_t kNameCapacity = 10;
  static constexpr size_t kPathCapacity = 31;
  static constexpr size_t kStampCapacity = 15;
  static constexpr std::string_view kStampText = "400 eltkwn360";

  std::array<uint8_t, kSize> bytes{};

  std::string name() const { return get_pstring(bytes, kName, kNameCapacity); }
  std::string message_base() const { return get_pstring(bytes, kMessageBase, kPathCapacity); }
  std::string path_field(size_t off) const { return get_pstring(bytes, off, kPathCapacity); }
  bool flag(size_t off) const { return bytes[off] != 0; }
  int16_t number(size_t off) const { return get_i16(bytes, off); }
  bool marked() const { return bytes[kMarked] != 0; }
};

// Makes sure CONFINFO exists (building it after ten looks a second apart,
// at once when no node could build one) and sets highest_conference.
void build_confinfo(HostContext& d);
// The size of CONFINFO, -1 when it is not there (opened for reading: a
// failure is the stop, code 125). No bytes is a file the door builds again:
// one another node has only begun, or one a build that failed left.
int32_t confinfo_size(HostContext& d);
// The conference names file opens and holds a conference: else no node can
// build CONFINFO from it, and a wait for one is in vain.
bool names_hold_a_conference(HostContext& d);
// Reads record n (0-based) of CONFINFO into the conference record.
void read_conference(HostContext& d, int16_t n);
// The host's count of calls from the message base header (offset 12, MBF
// single), or -1 when no message base is known.
int32_t total_calls(HostContext& d);

}  // namespace wn
