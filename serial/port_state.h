#pragma once
// The serial port driver's state: the port chosen, the two rings and the
// hold flags. The rings count their indices from 1, as the driver always has.

#include <array>
#include <cstdint>
#include <string>

namespace wn {

inline constexpr int16_t kRingSize = 3000;
inline constexpr uint16_t kNoPortValue = 65535;  // port_base / port_irq: none
// The byte that says the call is ending: receive_byte gives it when the
// carrier is gone, get_key when call_ending is set; a 227 from the line or
// the local keyboard is never taken as a key.
inline constexpr uint8_t kKeyCallEnding = 227;
// The transmit ring's back-pressure point: send_remote waits above the high
// mark until the ring is down to it, output leaves in batches of about this
// much, and a new line waits while more than this is queued.
inline constexpr int16_t kTransmitBackPressure = 2400;
inline constexpr int16_t kTransmitHighMark = 2700;
// The largest batch gathered for a line that keeps up.
inline constexpr size_t kGatheredMost = 64 * 1024;
// hold_char: Ctrl-S holds output while the door sends; while it waits for a
// key nothing holds, so the caller's Ctrl-S arrives as a key.
inline constexpr uint8_t kHoldCtrlS = 19;
inline constexpr uint8_t kHoldNothing = 255;

// One ring: the next byte is stored at in_index and taken at out_index;
// both run 1..3000 and wrap to 1.
struct Ring {
  int16_t in_index = 1;
  int16_t out_index = 1;
  int16_t count = 0;
  std::array<uint8_t, kRingSize + 1> data{};  // data[0] unused
};

struct PortState {
  uint16_t port_base = kNoPortValue;
  uint16_t port_irq = kNoPortValue;

  Ring receive;   // filled by the receive step, emptied by receive_byte
  Ring transmit;  // filled by send_remote, emptied by the transmit step

  uint8_t hold_char = kHoldCtrlS;
  bool held = false;        // the caller has held output
  bool tx_busy = false;     // the transmit step is running
  uint32_t hold_count = 0;  // holds the caller has begun: tells one hold from the next

  // The driver's hold on the line, as the interrupt vector was on the PC:
  // set by open_port, cleared by close_port.
  bool installed = false;
  // Monotonic milliseconds at which the oldest byte not yet written to the
  // line was queued; lets a small tail of output go out without waiting
  // for a full batch.
  int64_t transmit_since_ms = 0;

  // Output that has left the door's model but not yet the process, on its
  // way to the line in large writes (a UART's FIFO, as large as the line
  // lets it be): what the transmit step took from the ring, or on the
  // polled path what an output batch (begin_output_batch) sent. It leaves
  // once batch_goal bytes have gathered and whenever the door waits,
  // drains or lets go of the line. The goal starts at kTransmitBackPressure
  // and doubles (up to kGatheredMost) each time the line takes a whole
  // batch at once; a line that cannot take one brings it back down.
  int batch_depth = 0;
  std::string gathered;
  size_t batch_goal = kTransmitBackPressure;
};

}  // namespace wn
