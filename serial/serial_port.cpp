#include "serial/serial_port.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "common/line_choice.h"
#include "host/drop_host.h"
#include "platform/caller_line.h"
#include "platform/environment.h"
#include "platform/hangup_signals.h"
#include "serial/line_problem.h"
#include "serial/serial_context.h"
#include "util/dates.h"
#include "util/fatal_error.h"
#include "util/strings.h"

namespace wn {
namespace {

constexpr std::array<uint16_t, 9> kBaseTable{0, 1016, 760, 1000, 744, 0, 0, 744, 1000};
constexpr std::array<uint16_t, 9> kIrqTable{0, 4, 3, 4, 3, 0, 0, 5, 5};

// Only the first interrupt controller's lines exist for the driver.
constexpr uint16_t kHighestIrq = 7;

constexpr uint8_t kCtrlK = 11;

// Output leaves in batches: a kick sends once kTransmitBackPressure bytes
// have gathered, or once the oldest queued byte has waited
// kTransmitLingerMs. Every poll and wait sends whatever is queued.
constexpr int64_t kTransmitLingerMs = 20;
// Bytes taken from the line in one receive step.
constexpr size_t kReceiveChunk = 512;
// How long one wait for the line lasts at most.
constexpr int kWaitSliceMs = 10;

// The decimal value of an environment setting: every character that is not
// a digit is ignored ("3F8" reads as 38); no digits or no setting gives 0.
uint32_t env_digits(std::string_view name) {
  std::optional<std::string> value = platform::get_env(name);
  if (!value) return 0;
  uint32_t n = 0;
  for (char c : *value) {
    if (c < '0' || c > '9') continue;
    n = (n * 10 + static_cast<uint32_t>(c - '0')) & 0xFFFF;
  }
  return n;
}

bool port_exists(SerialContext& d) { return d.host.port_number != 0 && d.filtered_line.is_open(); }

void advance(int16_t& index) { index = static_cast<int16_t>(index >= kRingSize ? 1 : index + 1); }

void empty_ring(Ring& r) {
  r.in_index = 1;
  r.out_index = 1;
  r.count = 0;
}

void store(Ring& r, uint8_t b) {
  r.data[r.in_index] = b;
  advance(r.in_index);
  ++r.count;
}

uint8_t take(Ring& r) {
  uint8_t b = r.data[r.out_index];
  advance(r.out_index);
  --r.count;
  return b;
}

// A batch written: the next may be larger when the line took this one,
// a full one, whole at once; it is small again when the line could not.
void next_batch_goal(PortState& p, bool full, bool at_once) {
  if (!at_once)
    p.batch_goal = kTransmitBackPressure;
  else if (full)
    p.batch_goal = std::min(p.batch_goal * 2, kGatheredMost);
}

// Writes what the transmit step gathered as far as the line takes it now.
void write_gathered(SerialContext& d) {
  PortState& p = d.port;
  if (p.gathered.empty()) return;
  const bool full = p.gathered.size() >= p.batch_goal;
  const auto* bytes = reinterpret_cast<const uint8_t*>(p.gathered.data());
  size_t done = 0;
  while (done < p.gathered.size()) {
    size_t sent = d.filtered_line.write(bytes + done, p.gathered.size() - done);
    if (sent == 0) break;
    done += sent;
  }
  next_batch_goal(p, full, done == p.gathered.size());
  p.gathered.erase(0, done);
}

// One byte from the caller, as the receive interrupt takes it.
void receive_one(SerialContext& d, uint8_t b) {
  PortState& p = d.port;
  if (p.held) {
    p.held = false;  // any character resumes output, and is not kept
  } else if (b == p.hold_char && p.hold_char != kHoldNothing) {
    // 255 means no hold character: a 255 from the line (a telnet command
    // byte, say) must not hold output with nothing to release it.
    p.held = true;
    ++p.hold_count;
  } else if (b == kCtrlK) {
    write_gathered(d);  // it had left the ring: only the ring's bytes are dropped
    d.on_caller_abort();
  } else if (b == kKeyCallEnding || p.receive.count >= kRingSize) {
    // 227 stands for "no byte"; a full ring drops what comes.
  } else {
    store(p.receive, b);
  }
}

// Room in the receive ring. What does not fit stays in the line's own
// buffer (the system's, behind a socket, pty or serial device) until the
// door takes keys: a caller typing far ahead loses nothing, the Enter at
// the end included.
size_t receive_room(const SerialContext& d) {
  return static_cast<size_t>(kRingSize - std::min(d.port.receive.count, kRingSize));
}

void receive_step(SerialContext& d) {
  uint8_t buf[kReceiveChunk];
  // A hold never waits behind a full ring: the byte that holds output is
  // not stored, so the ring has room for the one that releases it.
  const size_t want = std::min(sizeof buf, receive_room(d));
  if (want == 0) return;
  size_t n = d.filtered_line.read(buf, want);
  for (size_t i = 0; i < n; ++i) receive_one(d, buf[i]);
}

// Takes the transmit ring's bytes while the line may have them (not held,
// CTS unless ignored) and the gathered batch has room, and writes the batch
// once it is full, or at once when `all`. A dead line takes everything:
// output to a caller who has gone is lost, as it was on a modem without
// carrier.
void transmit_step(SerialContext& d, bool all) {
  PortState& p = d.port;
  if (p.tx_busy) return;
  p.tx_busy = true;
  Ring& r = p.transmit;
  if (d.filtered_line.hung_up()) {
    empty_ring(r);
    p.gathered.clear();
  } else {
    if (r.count > 0 && !p.held && (d.host.pcb.ignore_cts || d.filtered_line.cts()) &&
        p.gathered.size() < p.batch_goal) {
      while (r.count > 0) {
        size_t run = std::min<size_t>(static_cast<size_t>(r.count),
                                      static_cast<size_t>(kRingSize - r.out_index + 1));
        p.gathered.append(reinterpret_cast<const char*>(&r.data[r.out_index]), run);
        r.count = static_cast<int16_t>(r.count - static_cast<int16_t>(run));
        int next = r.out_index + static_cast<int>(run);
        r.out_index = static_cast<int16_t>(next > kRingSize ? next - kRingSize : next);
      }
      empty_ring(r);  // start the next batch at slot 1, in one piece
    }
    if (all || p.gathered.size() >= p.batch_goal) write_gathered(d);
    if (r.count > 0 || !p.gathered.empty()) p.transmit_since_ms = platform::monotonic_ms();
  }
  p.tx_busy = false;
}

// What the serial interrupt did: serve the receiver, then the transmitter;
// all output that may leave goes to the line, or (a kick's full batch)
// only once the batch is full.
void serve(SerialContext& d, bool all = true) {
  if (d.host.serial_via_bios || !port_exists(d)) return;
  receive_step(d);
  transmit_step(d, all);
}

bool output_can_leave(SerialContext& d) {
  return !d.port.gathered.empty() || (d.port.transmit.count > 0 && !d.port.held &&
                                      (d.host.pcb.ignore_cts || d.filtered_line.cts()));
}

// Gives up the processor until the line has something for the driver:
// input only while the ring has room for it, so bytes left in the line's
// buffer do not end every wait at once.
void wait_for_line(SerialContext& d) {
  d.screen.paint();  // the sysop sees what is held up
  d.filtered_line.wait(kWaitSliceMs, output_can_leave(d), /*want_input=*/receive_room(d) > 0);
}

// Waits until the transmit ring holds at most `limit` bytes. A lost carrier
// ends the wait, and the output queued for a caller who has gone is lost.
// With no limit, the gathered batch too.
void wait_for_transmit(SerialContext& d, int16_t limit) {
  for (;;) {
    serve(d);
    if (d.port.transmit.count <= limit && (limit > 0 || d.port.gathered.empty())) return;
    if (!carrier_present(d) || !port_exists(d)) {
      empty_ring(d.port.transmit);
      d.port.gathered.clear();
      return;
    }
    if (!d.port.held || !d.wait_while_held()) wait_for_line(d);
  }
}

// The polled path: the whole text goes out before send_remote returns, as
// each byte did through the BIOS. While the line has no room, what the
// caller sends is taken in as far as the ring has room; the rest waits in
// the line's buffer. A caller who never reads is the line's stall limit's.
// True when the line took the whole text at once.
bool bios_write(SerialContext& d, std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t done = 0;
  bool at_once = true;
  while (done < text.size()) {
    size_t sent = d.filtered_line.write(bytes + done, text.size() - done);
    done += sent;
    if (done < text.size()) at_once = false;
    if (sent != 0) continue;
    uint8_t buf[kReceiveChunk];
    const size_t room = std::min(sizeof buf, receive_room(d));
    size_t n = room > 0 ? d.filtered_line.read(buf, room) : 0;
    for (size_t i = 0; i < n; ++i) store(d.port.receive, buf[i]);
    if (n == 0) d.filtered_line.wait(kWaitSliceMs, true, /*want_input=*/room > 0);
  }
  return at_once;
}

// A batch on the polled path leaves once batch_goal bytes have gathered, at
// the end of the batch and before the door waits for anything. A line that
// takes each batch whole (a socket to a caller who keeps up) gets larger
// ones, in fewer writes; one that makes the door wait (a slow modem, a
// caller who stopped reading) gets them small again, so the door is never
// held up long in one write and reads the caller's keys as often as before.
void send_polled_gathered(SerialContext& d) {
  PortState& p = d.port;
  if (p.gathered.empty()) return;
  if (port_exists(d)) {
    const bool full = p.gathered.size() >= p.batch_goal;
    next_batch_goal(p, full, bios_write(d, p.gathered));
  }
  p.gathered.clear();
}

void bios_send(SerialContext& d, std::string_view text) {
  if (d.port.batch_depth == 0) {
    send_polled_gathered(d);
    bios_write(d, text);
    return;
  }
  d.port.gathered.append(text);
  if (d.port.gathered.size() >= d.port.batch_goal) send_polled_gathered(d);
}

}  // namespace

// Before the door sleeps, what the driver has queued (or the polled path
// has gathered) for the caller goes out; it would otherwise wait.
void SerialContext::before_wait() {
  UtilContext::before_wait();
  send_polled_gathered(*this);
  if (port_exists(*this) && !host.serial_via_bios &&
      (port.transmit.count > 0 || !port.gathered.empty()))
    serve(*this);
}

void wait_for_output_room(SerialContext& d) {
  if (d.clock.is_set() || d.host.serial_via_bios || !port_exists(d)) {
    release_time_slice(d);
    return;
  }
  wait_for_line(d);
}

void begin_output_batch(SerialContext& d) { ++d.port.batch_depth; }

void end_output_batch(SerialContext& d) {
  if (d.port.batch_depth > 0 && --d.port.batch_depth == 0) send_polled_gathered(d);
}

uint16_t default_port_base(int port_number) {
  return port_number >= 1 && port_number <= 8 ? kBaseTable[port_number] : 0;
}

uint16_t default_port_irq(int port_number) {
  return port_number >= 1 && port_number <= 8 ? kIrqTable[port_number] : 0;
}

void select_port(SerialContext& d) {
  PortState& p = d.port;
  p.held = false;
  if (d.host.port_number >= 1 && d.host.port_number <= 8) {
    uint32_t base = env_digits("COMBASE");
    uint32_t irq = env_digits("COMIRQ");
    p.port_base = static_cast<uint16_t>(base != 0 ? base : default_port_base(d.host.port_number));
    p.port_irq = static_cast<uint16_t>(irq != 0 ? irq : default_port_irq(d.host.port_number));
    if (p.port_base == 0 || p.port_irq == 0 || p.port_irq > kHighestIrq) d.host.port_number = 0;
  } else {
    d.host.port_number = 0;  // outside the tables: no port
  }
  clear_rings(d.port);
  raise_dtr(d);
}

void open_port(SerialContext& d) {
  select_port(d);
  if (d.host.port_number == 0) return;
  // A caller at the console never talks through the line.
  if (d.host.local_mode || d.host.local_connection) return;
  if (!d.filtered_line.is_open()) {
    // COMDEV as the host set it, else the line a drop file named.
    auto set = platform::get_env("COMDEV");
    std::string comdev = set && !set->empty() ? *set : d.host.line_choice;
    LineChoice choice = parse_line_choice(comdev, d.host.port_number);
    // A CALLER_CHARSET the door does not know costs the caller nothing:
    // code page 437, the door's own bytes, as before the setting was there.
    const std::string charset = platform::get_env("CALLER_CHARSET").value_or("");
    choice.charset = parse_caller_charset(charset);
    if (int err = d.filtered_line.open(choice)) {
      d.util.current_file_name = d.filtered_line.name();
      // The line is the sysop's settings (or the host's hand-over): say which.
      std::string why = d.filtered_line.failure();
      const std::string named_by = line_named_by(d.host, set.value_or(""), comdev);
      if (choice.kind == LineChoice::Kind::connect)
        why = connect_problem(choice, d.filtered_line.failure_errno());
      if (choice.kind == LineChoice::Kind::device) {
        const auto fault = platform::line_device_fault(choice.path);
        why = fault == platform::DeviceFault::none ? why + "; check COMDEV"
                                                   : line_device_problem(fault, choice.path);
      }
      if (std::string problem = line_choice_problem(choice); !problem.empty())
        why = std::move(problem);
      if (std::string handed = handed_line_problem(choice, named_by); !handed.empty())
        why = std::move(handed);
      cant_open_error(d, static_cast<uint16_t>(err), why);
    } else if (const std::string why = caller_charset_problem(charset); !why.empty()) {
      d.log("CALLER_CHARSET=" + charset + " unknown: code page 437", false);
      d.util.stop_report += "wallnote: " + why + "\n";
    }
    raise_dtr(d);
  }
  d.util.wake_fds[0] = d.filtered_line.fd();
  if (!d.host.serial_via_bios) d.port.installed = true;
  empty_ring(d.port.receive);
}

void close_port(SerialContext& d) {
  send_polled_gathered(d);
  if (d.host.serial_via_bios || !d.port.installed) return;
  drain_output(d);
  d.filtered_line.close();
  d.util.wake_fds[0] = -1;
  d.port.installed = false;
  d.port.port_base = kNoPortValue;
  d.port.port_irq = kNoPortValue;
}

void send_remote(SerialContext& d, std::string_view text) {
  if (!port_exists(d)) return;
  text = text.substr(0, kMaxString);
  d.port.hold_char = kHoldCtrlS;
  if (d.host.serial_via_bios) {
    bios_send(d, text);
    return;
  }
  Ring& r = d.port.transmit;
  if (r.count > kTransmitHighMark) wait_for_transmit(d, kTransmitBackPressure);
  if (r.count == 0 && d.port.gathered.empty()) d.port.transmit_since_ms = platform::monotonic_ms();
  // The bytes go in as the ring runs: up to its end, then from slot 1.
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    size_t run = std::min(left, static_cast<size_t>(kRingSize - r.in_index + 1));
    std::memcpy(&r.data[r.in_index], bytes, run);
    bytes += run;
    left -= run;
    r.count = static_cast<int16_t>(r.count + static_cast<int16_t>(run));
    int next = r.in_index + static_cast<int>(run);
    r.in_index = static_cast<int16_t>(next > kRingSize ? 1 : next);
  }
  kick(d);
}

bool byte_waiting(SerialContext& d) {
  if (!port_exists(d)) return false;
  if (d.host.serial_via_bios) {
    bios_poll(d);
  } else {
    serve(d);
  }
  return d.port.receive.count > 0;
}

uint8_t receive_byte(SerialContext& d) {
  if (!port_exists(d)) return kKeyCallEnding;
  for (;;) {
    if (byte_waiting(d)) {
      uint8_t b = take(d.port.receive);
      if (d.host.seven_bit && !d.host.serial_via_bios) b &= 0x7F;
      return b;
    }
    wait_for_line(d);
    // The line itself, whatever NOCD says.
    if (!d.filtered_line.carrier()) {
      if (!d.host.serial_via_bios) release_hold(d);
      return kKeyCallEnding;
    }
  }
}

std::string peek_received(SerialContext& d, size_t n) {
  const Ring& r = d.port.receive;
  std::string ahead;
  int16_t at = r.out_index;
  for (int16_t i = 0; i < r.count && ahead.size() < n; ++i) {
    uint8_t b = r.data[at];
    if (d.host.seven_bit && !d.host.serial_via_bios) b &= 0x7F;
    ahead += static_cast<char>(b);
    advance(at);
  }
  return ahead;
}

void skip_received(PortState& port, size_t n) {
  for (; n > 0 && port.receive.count > 0; --n) take(port.receive);
}

bool carrier_present(SerialContext& d) {
  // The host's hang-up signal: the caller has gone, whatever NOCD says.
  if (platform::hangup_signalled()) return false;
  if (d.host.carrier_ignored) return true;
  if (!port_exists(d)) return false;
  // The polled path's status call takes a waiting byte in; right after a
  // read it would find none, and a listing checks the carrier every line.
  if (d.host.serial_via_bios && !d.filtered_line.read_just_now()) bios_poll(d);
  return d.filtered_line.carrier();
}

void drain_output(SerialContext& d) {
  send_polled_gathered(d);
  if (d.host.serial_via_bios || !port_exists(d)) return;
  wait_for_transmit(d, 0);
}

void kick(SerialContext& d) {
  const Ring& r = d.port.transmit;
  if ((r.count == 0 && d.port.gathered.empty()) || !port_exists(d) || d.host.serial_via_bios)
    return;
  if (platform::monotonic_ms() - d.port.transmit_since_ms >= kTransmitLingerMs) {
    serve(d);
  } else if (r.count >= kTransmitBackPressure) {
    serve(d, /*all=*/false);
  }
}

void release_hold(SerialContext& d) {
  d.port.held = false;
  serve(d);
}

void lower_dtr(SerialContext& d) {
  // What was sent leaves before the line drops.
  send_polled_gathered(d);
  if (port_exists(d) && !d.host.serial_via_bios) write_gathered(d);
  if (d.host.port_number == 0) return;
  d.filtered_line.set_dtr(false);
}

void raise_dtr(SerialContext& d) {
  if (d.host.port_number == 0) return;
  d.filtered_line.set_dtr(true);
  d.filtered_line.set_rts(true);
}

void bios_poll(SerialContext& d) {
  if (!port_exists(d) || receive_room(d) == 0) return;
  uint8_t b;
  if (d.filtered_line.read(&b, 1) == 1) store(d.port.receive, b);
}

void clear_rings(PortState& port) {
  empty_ring(port.receive);
  empty_ring(port.transmit);
}

}  // namespace wn
