#pragma once
// The last-callers list: WALLNOTE.CLL's one record of 1280 bytes, 20 entries
// of 64 bytes, entry 1 (the newest caller) first. Little-endian. The list is
// entry 1 up to the entry before the first end_mark; entries behind it stay
// in the file unseen.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/byte_fields.h"

namespace wn {

inline constexpr int32_t end_mark = -99;

// One 64-byte entry, over the list's bytes.
template <typename Byte>
class BasicCallerEntry {
 public:
  static constexpr size_t kSize = 64;
  static constexpr size_t kCallNumber = 0;  // signed 32-bit: total_calls at the call
  static constexpr size_t kCity = 4;        // 24 characters, space padded
  static constexpr size_t kSpeed = 28;      // string of 8: length byte, 8 characters
  static constexpr size_t kCorrected = 37;  // 1 for an error-corrected connection
  static constexpr size_t kNode = 38;       // node number 0..255
  static constexpr size_t kName = 39;       // 25 characters, space padded
  static constexpr size_t kCityWidth = 24;
  static constexpr size_t kSpeedCapacity = 8;
  static constexpr size_t kNameWidth = 25;
  static_assert(kName + kNameWidth == kSize);

  explicit BasicCallerEntry(std::span<Byte, kSize> b) : b_(b) {}

  int32_t call_number() const { return get_i32(b_, kCallNumber); }
  std::string caller_city() const { return get_text(b_, kCity, kCityWidth); }
  // The speed's characters as stored, all eight, whatever the length byte says.
  std::string caller_speed_chars() const { return get_text(b_, kSpeed + 1, kSpeedCapacity); }
  uint8_t caller_corrected() const { return b_[kCorrected]; }
  uint8_t caller_node() const { return b_[kNode]; }
  std::string caller_name() const { return get_text(b_, kName, kNameWidth); }
  bool is_end_mark() const { return call_number() == end_mark; }

  void set_call_number(int32_t v) const requires(!std::is_const_v<Byte>) {
    put_i32(b_, kCallNumber, v);
  }
  void set_caller_city(std::string_view v) const requires(!std::is_const_v<Byte>) {
    put_text(b_, kCity, kCityWidth, v);
  }
  // Length byte and characters; the characters beyond the text are zeroed.
  void set_caller_speed(std::string_view v) const requires(!std::is_const_v<Byte>) {
    std::fill_n(b_.begin() + kSpeed, kSpeedCapacity + 1, uint8_t{0});
    put_pstring(b_, kSpeed, kSpeedCapacity, v);
  }
  void set_caller_corrected(uint8_t v) const requires(!std::is_const_v<Byte>) {
    b_[kCorrected] = v;
  }
  void set_caller_node(uint8_t v) const requires(!std::is_const_v<Byte>) { b_[kNode] = v; }
  void set_caller_name(std::string_view v) const requires(!std::is_const_v<Byte>) {
    put_text(b_, kName, kNameWidth, v);
  }

 private:
  std::span<Byte, kSize> b_;
};

using CallerEntry = BasicCallerEntry<uint8_t>;
using ConstCallerEntry = BasicCallerEntry<const uint8_t>;

class CallerList {
 public:
  static constexpr int kEntries = 20;
  static constexpr size_t kSize = kEntries * CallerEntry::kSize;  // 1280

  // Entry k counts from 1.
  CallerEntry entry(int k) { return CallerEntry(slot<uint8_t>(bytes_, k)); }
  ConstCallerEntry entry(int k) const { return ConstCallerEntry(slot<const uint8_t>(bytes_, k)); }

  // Entry `to` becomes a copy of entry `from`, all 64 bytes.
  void copy_entry(int from, int to) {
    auto src = slot<const uint8_t>(bytes_, from);
    std::copy(src.begin(), src.end(), slot<uint8_t>(bytes_, to).begin());
  }
  // All 64 bytes of entry k zero.
  void clear_entry(int k) { std::ranges::fill(slot<uint8_t>(bytes_, k), uint8_t{0}); }

  std::span<uint8_t, kSize> bytes() { return bytes_; }
  std::span<const uint8_t, kSize> bytes() const { return bytes_; }

 private:
  template <typename Byte, typename Array>
  static std::span<Byte, CallerEntry::kSize> slot(Array& a, int k) {
    size_t off = static_cast<size_t>(k - 1) * CallerEntry::kSize;
    return std::span<Byte, CallerEntry::kSize>(a.data() + off, CallerEntry::kSize);
  }

  std::array<uint8_t, kSize> bytes_{};
};

struct CallerListState {
  CallerList list;
  bool loaded = false;  // open_caller_list filled it
};

}  // namespace wn
