#include "serial/telnet.h"

namespace wn {

bool Telnet::ours_allowed(uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}

void Telnet::queue(uint8_t verb, uint8_t option) {
  wire_ += static_cast<char>(kIac);
  wire_ += static_cast<char>(verb);
  wire_ += static_cast<char>(option);
}

void Telnet::offer() {
  for (uint8_t option : {kEcho, kSuppressGoAhead}) {
    if (ours_[option] || pending_[option]) continue;
    pending_[option] = true;
    queue(kWill, option);
  }
}

// Answers follow the rule that ends every exchange: a request that matches
// the state in force gets no reply, so two ends never bounce one forever.
void Telnet::command(uint8_t verb, uint8_t option) {
  switch (verb) {
    case kDo:
      if (!ours_allowed(option)) {
        queue(kWont, option);
      } else if (!ours_[option]) {
        ours_[option] = true;
        if (!pending_[option]) queue(kWill, option);
      }
      pending_[option] = false;
      break;
    case kDont:
      if (ours_[option]) {
        ours_[option] = false;
        if (!pending_[option]) queue(kWont, option);
      }
      pending_[option] = false;
      break;
    case kWill:
      if (option != kBinary) {
        queue(kDont, option);
      } else if (!theirs_[option]) {
        theirs_[option] = true;
        queue(kDo, option);
      }
      break;
    case kWont:
      if (theirs_[option]) {
        theirs_[option] = false;
        queue(kDont, option);
      }
      break;
    default: break;
  }
}

void Telnet::receive(const uint8_t* in, size_t n, std::string& keys) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = in[i];
    switch (state_) {
      case State::data: data_byte(b, keys); break;
      case State::iac: command_byte(b, keys); break;
      case State::will: option_byte(kWill, b); break;
      case State::wont: option_byte(kWont, b); break;
      case State::do_: option_byte(kDo, b); break;
      case State::dont: option_byte(kDont, b); break;
      case State::sb:
      case State::sb_iac: subnegotiation_byte(b); break;
    }
  }
}

void Telnet::data_byte(uint8_t b, std::string& keys) {
  if (b == kIac) {
    state_ = State::iac;
    return;
  }
  if (after_cr_ && (b == 0 || b == '\n')) {
    after_cr_ = false;  // the rest of the caller's Enter
    return;
  }
  after_cr_ = b == '\r';
  keys += static_cast<char>(b);
}

void Telnet::command_byte(uint8_t b, std::string& keys) {
  state_ = State::data;
  switch (b) {
    case kIac:
      after_cr_ = false;
      keys += static_cast<char>(b);
      break;
    case kWill: state_ = State::will; break;
    case kWont: state_ = State::wont; break;
    case kDo: state_ = State::do_; break;
    case kDont: state_ = State::dont; break;
    case kSb: state_ = State::sb; break;
    // Any other command (no-op, are-you-there, interrupt, go-ahead, a stray
    // end of sub-negotiation) means nothing to the door.
    default: break;
  }
}

void Telnet::option_byte(uint8_t verb, uint8_t option) {
  command(verb, option);
  state_ = State::data;
}

void Telnet::subnegotiation_byte(uint8_t b) {
  if (state_ == State::sb) {
    if (b == kIac) state_ = State::sb_iac;
    return;
  }
  // IAC SE ends it; IAC IAC is a 255 inside it; anything else is malformed
  // and ends it as well, so no caller can hold the filter in a
  // sub-negotiation for ever by accident.
  state_ = b == kIac ? State::sb : State::data;
}

void Telnet::send(const uint8_t* in, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    wire_ += static_cast<char>(in[i]);
    if (in[i] == kIac) wire_ += static_cast<char>(kIac);
  }
}

}  // namespace wn
