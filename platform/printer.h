#pragma once
// The local printers as the BIOS printer service sees them: printer n
// (1 = LPT1) is the file or device named by the environment variable LPTn,
// default /dev/lp<n-1>. A printer that cannot be opened or written has
// timed out.

#include <array>
#include <cstdint>

namespace wn::platform {

class Printer {
 public:
  static constexpr int kPrinters = 9;
  Printer() { fds_.fill(-1); }
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // One character to printer `number` (1..9); false on time-out. The device
  // is opened at the first character and kept open.
  bool print_char(int number, uint8_t ch);
  // Closes the devices (they reopen at the next character).
  void close_all();

 private:
  std::array<int, kPrinters> fds_;
};

}  // namespace wn::platform
