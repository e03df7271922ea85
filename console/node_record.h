#pragma once
// A record of the host's node status file as the console reads it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace wn::node_record {

inline constexpr uint16_t kSize = 53;
inline constexpr uint16_t kPerBuffer = 20;
inline constexpr size_t kStatus = 0;  // status letter; with the next byte a node asked for a chat
inline constexpr size_t kNodeNumber = 2;  // two characters; a blank first: slot not in use
inline constexpr size_t kName = 4;
inline constexpr size_t kNameWidth = 25;
inline constexpr size_t kCity = 29;
inline constexpr size_t kCityWidth = 24;

inline std::string field(std::span<const uint8_t> record, size_t at, size_t width) {
  return std::string(reinterpret_cast<const char*>(record.data() + at), width);
}
inline bool in_use(std::span<const uint8_t> record) { return record[kNodeNumber] != ' '; }

}  // namespace wn::node_record
