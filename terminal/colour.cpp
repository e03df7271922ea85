#include "terminal/colour.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "terminal/output.h"
#include "terminal/terminal_context.h"
#include "util/strings.h"

namespace wn {
namespace {

constexpr std::string_view kNamedParams[9] = {
    "",  // the host's default colour
    "0;1;31", "0;1;32", "0;1;33", "0;1;34", "0;1;35", "0;1;36", "0;1;37", "0",
};

// By PC colour number 0..15. Light grey and black add nothing: every code
// starts with the reset "0". A bright background shows as blink.
constexpr std::string_view kForeground[16] = {
    ";30",   ";34",   ";32",   ";36",   ";31",   ";35",   ";33",   "",
    ";1;30", ";1;34", ";1;32", ";1;36", ";1;31", ";1;35", ";1;33", ";1",
};
constexpr std::string_view kBackground[16] = {
    "",   ";44",   ";42",   ";46",   ";41",   ";45",   ";43",   ";47",
    ";5", ";5;44", ";5;42", ";5;46", ";5;41", ";5;45", ";5;43", ";5;47",
};

// "0".."9" give 0..9, "A".."F" 10..15; anything else lands outside 0..15.
int code_digit(char c) {
  int v = static_cast<uint8_t>(c) - 48;
  if (v > 9) v -= 7;
  return v;
}

// The sequence of code "@X" b f for a caller with graphics (b, f 0..15),
// from a table made at compile time: a listing turns thousands of codes.
struct PairSequence {
  std::array<char, 16> bytes{};
  size_t size = 0;
  constexpr void add(std::string_view s) {
    for (char c : s) bytes[size++] = c;
  }
};

constexpr std::array<PairSequence, 256> kPairSequences = [] {
  std::array<PairSequence, 256> t{};
  for (size_t i = 0; i < t.size(); ++i) {
    t[i].add("\x1b[0");
    t[i].add(kForeground[i & 15]);
    t[i].add(kBackground[i >> 4]);
    t[i].add("m");
  }
  return t;
}();

std::string_view pair_sequence(int b, int f) {
  const PairSequence& p = kPairSequences[static_cast<size_t>((b & 15) * 16 + (f & 15))];
  return {p.bytes.data(), p.size};
}

}  // namespace

std::string colour_sequence(TerminalContext& d, std::string_view params) {
  params = params.substr(0, 30);
  std::string seq;
  if (d.host.graphics_on) {
    seq.reserve(params.size() + 3);
    seq += "\x1b[";
    seq += params;
    seq += 'm';
  }
  d.out.current_colour = seq.substr(0, 30);
  return seq;
}

std::string named_colour(TerminalContext& d, int index) {
  if (index < 0 || index > 8) return {};
  std::string_view params =
      index == kDefaultColour ? std::string_view(d.host.default_colour) : kNamedParams[index];
  std::string seq = colour_sequence(d, params);
  if (seq.size() > 20) seq.resize(20);
  return seq;
}

void send_default_colour(TerminalContext& d) { send_raw(d, named_colour(d, kDefaultColour)); }

std::string colour_code_sequence(TerminalContext& d, std::string_view code) {
  if (code.size() < 4) return {};
  int b = code_digit(code[2]);
  int f = code_digit(code[3]);
  if (b == 0 && f == 0) {
    d.out.remembered_attribute = d.screen.attribute();
    return {};
  }
  if (b == 15 && f == 15) {
    f = d.out.remembered_attribute & 0x0F;
    b = d.out.remembered_attribute >> 4;
  }
  if (b < 0 || b > 15 || f < 0 || f > 15) return {};
  std::string seq;
  if (d.host.graphics_on) seq = pair_sequence(b, f);
  d.out.current_colour = seq;
  return seq;
}

bool is_colour_code_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// When every "@" of s starts a well-formed code other than @X00 and @XFF,
// there is no "$", no more than ten codes and the result fits, each code
// becomes its sequence in one pass, and current_colour is that of the code
// met last for the first time: what the macro table's scan, its restarts
// and replace_text's replacing of every copy of a code give (no sequence is
// shorter than its code, holds "@" or "$", or joins its neighbours into a
// new name).
bool convert_plain_colour_codes(TerminalContext& d, std::string& s) {
  if (!d.host.graphics_on) return false;
  constexpr size_t kMaxCodes = 10;
  // Built aside in one pass and copied back when the whole text qualifies:
  // s keeps its buffer (display_text's lent one).
  std::array<char, kMaxString> out;
  std::array<uint64_t, 4> seen{};  // the pairs met so far, a bit each
  // A text without a code is never converted here: passed over at once.
  if (s.find('@') == std::string::npos) return false;
  size_t n = 0, codes = 0;
  int last_new = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$') return false;
    if (s[i] != '@') {
      if (n == out.size()) return false;
      out[n++] = s[i];
      continue;
    }
    if (codes == kMaxCodes || i + 3 >= s.size() || s[i + 1] != 'X' ||
        !is_colour_code_digit(s[i + 2]) || !is_colour_code_digit(s[i + 3]))
      return false;
    const int b = code_digit(s[i + 2]), f = code_digit(s[i + 3]);
    if ((b == 0 && f == 0) || (b == 15 && f == 15)) return false;
    const auto pair = static_cast<uint8_t>(b * 16 + f);
    const uint64_t bit = uint64_t{1} << (pair & 63);
    if ((seen[pair >> 6] & bit) == 0) {
      seen[pair >> 6] |= bit;
      last_new = pair;
    }
    const std::string_view seq = pair_sequence(b, f);
    if (n + seq.size() > out.size()) return false;
    seq.copy(out.data() + n, seq.size());
    n += seq.size();
    ++codes;
    i += 3;
  }
  if (codes == 0) return false;
  d.out.current_colour = pair_sequence(last_new >> 4, last_new & 15);
  s.assign(out.data(), n);
  return true;
}

}  // namespace wn
