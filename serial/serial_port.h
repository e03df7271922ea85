#pragma once
// The serial port driver: every byte to and from the caller goes through it.
//
// Two back ends behind the same operations, chosen by d.host.serial_via_bios:
// the ring-buffer driver (its own rings, hold character, Ctrl-K, 7-bit
// masking, CTS unless ignore_cts) and the polled path that stands in for the
// BIOS serial service. Both talk to the caller's line, d.line.
//
// There is no interrupt on Linux: the driver's receive and transmit steps
// run whenever the door kicks, polls or waits, so a caller's Ctrl-S or
// Ctrl-K takes effect while output is being sent. Output leaves in batches
// (like a UART's FIFO): a kick sends once a batch has gathered or the
// oldest byte has waited a moment, and every poll and wait sends all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wn {
struct PortState;
struct SerialContext;

// The default base address and IRQ line of ports 1..8 (0 = none).
uint16_t default_port_base(int port_number);
uint16_t default_port_irq(int port_number);

// Looks up port_base and port_irq (COMBASE / COMIRQ, read as decimal digits,
// 0 = the table entry); no base or no IRQ (or one out of range) makes
// port_number 0. Clears held and both rings, raises DTR and RTS.
void select_port(SerialContext& d);
// select_port, then takes hold of the caller's line (COMDEV). A line that
// cannot be opened is a fatal stop naming it. In local mode, or when the
// door file says the caller is local, no line is opened.
void open_port(SerialContext& d);
// Ring-buffer driver: waits for the transmit ring to drain, puts the line's
// settings back and lets go of it. Polled path: leaves the line as it is.
void close_port(SerialContext& d);

// Queues a text (at most 255 bytes) for the caller; hold_char := 19. Waits
// while more than 2700 bytes are queued until 2400 or fewer are.
void send_remote(SerialContext& d, std::string_view text);
// A received byte is waiting (false without a port).
bool byte_waiting(SerialContext& d);
// The next received byte; waits for one, and gives 227 when the carrier is
// gone (or there is no port). 7-bit masked on the ring-buffer driver when
// seven_bit is set.
uint8_t receive_byte(SerialContext& d);
// Up to n of the received bytes waiting in the ring, oldest first, as
// receive_byte would give them, without taking them.
std::string peek_received(SerialContext& d, size_t n);
// Takes the n oldest received bytes (at most those waiting) and drops them.
void skip_received(PortState& port, size_t n);
// False once the host has signalled a hang-up (platform/hangup_signals). Else
// NOCD set at start (host.carrier_ignored): always true. Otherwise false without a port, else the
// line's carrier.
bool carrier_present(SerialContext& d);
// Waits until everything queued has been sent (or the carrier is gone).
void drain_output(SerialContext& d);
// Runs the receive and transmit steps when output is queued.
void kick(SerialContext& d);
// held := false, then kick.
void release_hold(SerialContext& d);
void lower_dtr(SerialContext& d);
// DTR and RTS on.
void raise_dtr(SerialContext& d);
// Polled path: takes one waiting byte from the line into the receive ring.
void bios_poll(SerialContext& d);
// Gives up the processor until the line can take more of the queued output
// (or a byte comes in), one slice at most; with a set clock, one slice of
// simulated time (release_time_slice).
void wait_for_output_room(SerialContext& d);

// An output batch: on the polled path, what is sent between begin and end
// collects and leaves in writes of 2400 bytes at first, larger while the
// line takes each whole (up to 64 KB), the rest at the end of the batch and
// before any wait, drain, DTR drop or close, so the caller gets the same
// bytes in the same order in a few large writes. Batches nest;
// the ring-buffer driver batches anyway and ignores them.
void begin_output_batch(SerialContext& d);
void end_output_batch(SerialContext& d);
// An output batch for the life of a scope.
class OutputBatch {
 public:
  explicit OutputBatch(SerialContext& d) : d_(d) { begin_output_batch(d_); }
  ~OutputBatch() { end_output_batch(d_); }
  OutputBatch(const OutputBatch&) = delete;
  OutputBatch& operator=(const OutputBatch&) = delete;

 private:
  SerialContext& d_;
};

// Empties both rings (indices 1, counts 0): abort_output's ring reset.
void clear_rings(PortState& port);

}  // namespace wn
