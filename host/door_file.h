#pragma once
// The host's door file: a 144-byte primary area and a 1000-byte extension,
// written back at exactly the lengths read.

#include <array>
#include <cstdint>

namespace wn {

struct DoorFile {
  static constexpr size_t kPrimarySize = 144;
  static constexpr size_t kExtensionSize = 1000;
  std::array<uint8_t, kPrimarySize> primary{};
  std::array<uint8_t, kExtensionSize> extension{};
  size_t door_file_count = 0;
  size_t door_file_ext_count = 0;
};

}  // namespace wn
