#include "common/escape_reader.h"

#include <span>

namespace wn {
namespace {

using State = EscapeReader::State;
using Event = EscapeReader::Event;

enum class Action : uint8_t {
  take,      // part of the sequence, nothing to keep
  text,      // outside any sequence
  begin,     // the ESC: a new sequence
  bracket,   // ESC [ [
  digit,     // to the current field
  separate,  // ';': the next field
  other,     // a parameter byte that is no digit and no ';'
  collect,   // an intermediate
  csi,       // the final byte of a control sequence
  ss3,       // the final byte after ESC O
  escape,    // a byte that a lone ESC does not open a sequence with
  stray,     // a byte no sequence holds
  restart,   // an ESC within a sequence: it ends, and the ESC begins the next
  cancel,    // CAN or SUB within a sequence: it ends, the byte is the user's
  late,      // a parameter byte out of ECMA-48's order: strict rules break
             // here, otherwise it is read as in csi_param
};

// A state's transitions: the first row whose range holds the byte applies.
struct Row {
  uint8_t first, last;
  Action action;
  State next;
};

// clang-format off
// Anywhere in an open sequence of ECMA-48's form, before the state's own
// rows, as terminals have it: ESC ends the sequence and begins the next,
// CAN and SUB cancel it. Not in the rest of an overlong sequence, which
// goes up to its final byte whatever comes, nor in the console's form.
constexpr Row kAnywhere[] = {
    {0x1b, 0x1b, Action::restart, State::escape},
    {0x18, 0x18, Action::cancel,  State::ground},
    {0x1a, 0x1a, Action::cancel,  State::ground},
};
constexpr Row kGround[] = {
    {0x1b, 0x1b, Action::begin, State::escape},
    {0x00, 0xff, Action::text,  State::ground},
};
constexpr Row kConsoleGround[] = {
    {0x1b, 0x1b, Action::begin, State::console},
    {0x00, 0xff, Action::text,  State::ground},
};
constexpr Row kEscape[] = {
    {'[',  '[',  Action::take,   State::csi_entry},
    {'O',  'O',  Action::take,   State::ss3},
    {0x00, 0xff, Action::escape, State::ground},
};
constexpr Row kCsiEntry[] = {
    {'[',  '[',  Action::bracket,  State::csi_bracket},
    {'0',  '9',  Action::digit,    State::csi_param},
    {';',  ';',  Action::separate, State::csi_param},
    {0x3a, 0x3f, Action::other,    State::csi_param},
    {0x20, 0x2f, Action::collect,  State::csi_intermediate},
    {0x40, 0x7e, Action::csi,      State::ground},
    {0x00, 0xff, Action::stray,    State::ground},
};
constexpr Row kCsiParam[] = {
    {'0',  '9',  Action::digit,    State::csi_param},
    {';',  ';',  Action::separate, State::csi_param},
    {0x3a, 0x3f, Action::other,    State::csi_param},
    {0x20, 0x2f, Action::collect,  State::csi_intermediate},
    {0x40, 0x7e, Action::csi,      State::ground},
    {0x00, 0xff, Action::stray,    State::ground},
};
constexpr Row kCsiIntermediate[] = {
    {0x20, 0x2f, Action::collect, State::csi_intermediate},
    {0x30, 0x3f, Action::late,    State::csi_param},
    {0x40, 0x7e, Action::csi,     State::ground},
    {0x00, 0xff, Action::stray,   State::ground},
};
constexpr Row kCsiBracket[] = {
    {0x40, 0x7e, Action::csi,   State::ground},
    {0x20, 0x3f, Action::late,  State::csi_param},
    {0x00, 0xff, Action::stray, State::ground},
};
constexpr Row kSs3[] = {
    {0x40, 0x7e, Action::ss3,   State::ground},
    {0x00, 0xff, Action::stray, State::ground},
};
constexpr Row kIgnore[] = {
    {0x40, 0x7e, Action::take, State::ground},
    {0x00, 0xff, Action::take, State::ignore},
};
constexpr Row kConsole[] = {
    {'0',  '9',  Action::digit,    State::console},
    {';',  ';',  Action::separate, State::console},
    {'A',  'Z',  Action::csi,      State::ground},
    {'a',  'z',  Action::csi,      State::ground},
    {0x00, 0xff, Action::take,     State::console},
};
// clang-format on

std::span<const Row> rows_of(State s, EscapeReader::Form form) {
  switch (s) {
    case State::ground: return form == EscapeReader::Form::console ? kConsoleGround : kGround;
    case State::escape: return kEscape;
    case State::csi_entry: return kCsiEntry;
    case State::csi_param: return kCsiParam;
    case State::csi_intermediate: return kCsiIntermediate;
    case State::csi_bracket: return kCsiBracket;
    case State::ss3: return kSs3;
    case State::console: return kConsole;
    case State::ignore: return kIgnore;
  }
  return kGround;
}

bool anywhere_applies(State s) {
  return s != State::ground && s != State::ignore && s != State::console;
}

const Row* row_in(std::span<const Row> rows, uint8_t b) {
  for (const Row& r : rows)
    if (b >= r.first && b <= r.last) return &r;
  return nullptr;
}

const Row& row_for(State s, EscapeReader::Form form, uint8_t b) {
  if (anywhere_applies(s))
    if (const Row* r = row_in(kAnywhere, b)) return *r;
  const std::span<const Row> rows = rows_of(s, form);
  const Row* r = row_in(rows, b);
  return r ? *r : rows.back();  // every table ends in a row for any byte
}

}  // namespace

void EscapeReader::begin() {
  length_ = 0;
  final_ = 0;
  bracketed_ = intermediates_ = other_params_ = false;
  field_count_ = 1;
  fields_.fill({});
}

void EscapeReader::digit(uint8_t b) {
  if (field_count_ > kFieldsKept) return;
  Field& f = fields_[field_count_ - 1];
  f.value =
      f.value * 10u + static_cast<uint32_t>(b - '0');  // wraps, as a user keeping low bits wants
  if (!f.huge && f.value > 65535) f.huge = true;
  f.digits = true;
}

EscapeReader::Event EscapeReader::feed(uint8_t b) {
  const Row* row = &row_for(state_, rules_.form, b);
  if (row->action == Action::late) {
    if (rules_.strict) {
      state_ = State::ground;
      return Event::broken;
    }
    row = &row_for(State::csi_param, rules_.form, b);
  }
  const bool counted = state_ != State::ignore;
  // What ends a sequence unfinished: after a lone ESC the ESC stood alone.
  const Event ended = state_ == State::escape ? Event::escape : Event::broken;
  switch (row->action) {
    case Action::text: return Event::text;
    case Action::escape:
    case Action::stray:
    case Action::cancel: state_ = State::ground; return ended;
    case Action::restart:
      begin();
      length_ = 1;
      state_ = row->next;
      return ended;
    case Action::begin: begin(); break;
    case Action::bracket: bracketed_ = true; break;
    case Action::digit: digit(b); break;
    case Action::separate: ++field_count_; break;
    case Action::other: other_params_ = true; break;
    case Action::collect: intermediates_ = true; break;
    case Action::csi:
    case Action::ss3: final_ = b; break;
    case Action::take:
    case Action::late: break;
  }
  if (counted) ++length_;
  state_ = row->next;
  if (row->action == Action::csi) return Event::csi;
  if (row->action == Action::ss3) return Event::ss3;
  if (counted && state_ != State::ground && rules_.longest != 0 && length_ >= rules_.longest) {
    state_ = State::ignore;
    return Event::overlong;
  }
  return Event::none;
}

}  // namespace wn
