#pragma once
// Telnet on the caller's line, for a connection the host hands over as it
// came in. A byte filter with no I/O: the caller's bytes in, keys out; the
// door's bytes in, escaped bytes out; answers to the caller's negotiation
// queue up beside the door's output, in order.
//
// The door offers to echo and to suppress go-ahead, which puts a telnet
// client into character-at-a-time mode without local echo; it accepts
// binary transmission both ways and refuses every other option. Sub-
// negotiations are skipped unread. Carriage return followed by NUL or line
// feed is one carriage return, as the door's Enter.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace wn {

class Telnet {
 public:
  // Queues the door's offers (echo, suppress go-ahead).
  void offer();
  // The caller's bytes: the keys among them are appended to `keys` (never
  // more than n); answers are queued on wire().
  void receive(const uint8_t* in, size_t n, std::string& keys);
  // The door's bytes, with every 255 doubled, queued on wire().
  void send(const uint8_t* in, size_t n);
  // Bytes for the caller, oldest first; the line takes them from the front.
  std::string& wire() { return wire_; }
  // The caller has answered both offers (either way).
  bool settled() const { return !pending_[kEcho] && !pending_[kSuppressGoAhead]; }
  // Options in force.
  bool door_echoes() const { return ours_[kEcho]; }
  bool caller_binary() const { return theirs_[kBinary]; }

  static constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                           kSe = 240;
  static constexpr uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;

 private:
  enum class State : uint8_t { data, iac, will, wont, do_, dont, sb, sb_iac };

  // The steps of receive(), one a state: a byte of data, the byte after
  // IAC, an option's byte after its verb, a byte inside a sub-negotiation.
  void data_byte(uint8_t b, std::string& keys);
  void command_byte(uint8_t b, std::string& keys);
  void option_byte(uint8_t verb, uint8_t option);
  void subnegotiation_byte(uint8_t b);
  void command(uint8_t verb, uint8_t option);
  void queue(uint8_t verb, uint8_t option);
  static bool ours_allowed(uint8_t option);

  State state_ = State::data;
  bool after_cr_ = false;
  std::array<bool, 256> ours_{};     // options the door has on
  std::array<bool, 256> pending_{};  // the door asked for these and waits for the answer
  std::array<bool, 256> theirs_{};   // options the caller has on
  std::string wire_;
};

}  // namespace wn
