#pragma once
// The caller's 400-byte record of the host's user file.

#include <array>
#include <cstdint>

namespace wn {

struct UserRecord {
  static constexpr size_t kSize = 400;
  std::array<uint8_t, kSize> bytes{};
};

}  // namespace wn
