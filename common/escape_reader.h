#pragma once
// The one reader of escape sequences: the local keyboard's keys, the
// caller's cursor keys, the cursor report that answers the charset probe and
// the local console's ANSI interpreter all read their sequences here. A pure
// state machine driven by a transition table, a terminal parser's way: one
// byte in, one event out, no I/O and no clock; a sequence split across reads
// goes on where it stopped. It is pure, so it sits in common/, below both
// platform/ (the keyboard, the probe) and terminal/ (the caller, the console).
//
// What differs between its users is a rule here or what the user makes of
// the events:
//   - what ESC opens (Form): the sequences terminals send, CSI (ESC [), SS3
//     (ESC O) and the linux console's ESC [ [ letter, for keys and the
//     report; for the local console, the door's own output, any bytes up to
//     a letter, '[' or not, with the digits and ';' among them its
//     parameters and everything else skipped;
//   - strict order (the caller's keys, the report): a parameter byte after
//     an intermediate, or anything but a final byte after ESC [ [, breaks
//     the sequence; the local keyboard reads such a one to its final byte
//     and finds no key in it;
//   - the longest sequence: 16 bytes for keys; none for the report (zeros
//     may lead its numbers) and the console;
//   - what a break means: the keyboard drops the sequence and an overlong
//     one's rest (after a lone ESC the byte is typed as any), the caller's
//     ESC stands alone with the rest typed after it, the report is not
//     there;
//   - how large a number may be: each user checks its fields' values (the
//     keyboard 999, the report 9999; the console keeps 8 bits of each).

#include <array>
#include <cstddef>
#include <cstdint>

namespace wn {

class EscapeReader {
 public:
  enum class Form : uint8_t {
    ecma48,   // ESC [ ... final, ESC O final, ESC [ [ final
    console,  // ESC, then anything up to a letter
  };
  struct Rules {
    Form form = Form::ecma48;
    bool strict = true;  // ECMA-48's order; else read on to a final byte
    size_t longest = 0;  // bytes, the ESC included; 0: no limit
  };

  enum class Event : uint8_t {
    none,    // taken: the sequence goes on (or an overlong one's rest)
    text,    // no sequence holds it and it is no ESC: the user's own byte
    csi,     // a control sequence ends with this byte (final_byte())
    ss3,     // ESC O and this final byte
    escape,  // after a lone ESC, a byte that opens no sequence
    broken,  // a byte the sequence cannot hold (a control, DEL, a byte
             // above 127; anything but a final byte after ESC O; under
             // strict rules one out of ECMA-48's order) ends it unfinished
    // After escape or broken the byte is read as outside a sequence, by
    // the reader's own rule, so no user feeds it again: an ESC has begun
    // the next sequence (in_sequence()), any other byte is the user's own
    // as text would be. ESC, CAN and SUB end a sequence wherever they come
    // in it (its rest after overlong excepted).
    overlong,  // the longest length reached without a final byte; the rest
               // up to a final byte (0x40..0x7E) is taken as none
  };

  enum class State : uint8_t {
    ground,
    escape,            // ESC
    csi_entry,         // ESC [
    csi_param,         // ESC [ and parameter bytes
    csi_intermediate,  // ... and intermediate bytes (0x20..0x2F)
    csi_bracket,       // ESC [ [
    ss3,               // ESC O
    console,           // the console's form, after its ESC
    ignore,            // the rest of an overlong sequence
  };

  // One parameter: the digits between two ';'.
  struct Field {
    uint32_t value = 0;   // their number modulo 2^32
    bool digits = false;  // any given (an empty field is the user's default)
    bool huge = false;    // the number is above 65535, so value is not it
    bool above(uint32_t limit) const { return huge || value > limit; }
  };
  static constexpr size_t kFieldsKept = 16;

  explicit EscapeReader(Rules rules) : rules_(rules) {}

  Event feed(uint8_t b);
  // Back to ground: a sequence so far is dropped.
  void reset() { state_ = State::ground; }
  State state() const { return state_; }
  bool in_sequence() const { return state_ != State::ground; }

  // The sequence being read, or the one that ended last (until the next ESC).
  size_t length() const { return length_; }  // bytes taken, the ESC included
  uint8_t final_byte() const { return final_; }
  bool bracketed() const { return bracketed_; }            // ESC [ [
  bool intermediates() const { return intermediates_; }    // 0x20..0x2F
  bool other_parameters() const { return other_params_; }  // : < = > ?
  size_t fields() const { return field_count_; }           // one at least
  Field field(size_t i) const { return i < kFieldsKept ? fields_[i] : Field{}; }

 private:
  void begin();
  void digit(uint8_t b);

  Rules rules_;
  State state_ = State::ground;
  size_t length_ = 0;
  uint8_t final_ = 0;
  bool bracketed_ = false;
  bool intermediates_ = false;
  bool other_params_ = false;
  size_t field_count_ = 1;
  std::array<Field, kFieldsKept> fields_{};
};

}  // namespace wn
