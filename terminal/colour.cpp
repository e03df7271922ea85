#include "terminal/colour.h"

#include <array>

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

bool is_code_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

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
  std::string_view params = index == kDefaultColour ? std::string_view(d.host.default_colour)
                                                    : kNamedParams[index];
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
  if (d.host.graphics_on) seq = colour_pair_sequence(b, f);
  d.out.current_colour = seq;
  return seq;
}

std::string_view colour_pair_sequence(int b, int f) {
  // Every pair's sequence, made once: a listing turns thousands of codes.
  static const std::array<std::string, 256> sequences = [] {
    std::array<std::string, 256> t;
    for (size_t i = 0; i < t.size(); ++i) {
      t[i] = "\x1b[0";
      t[i] += kForeground[i & 15];
      t[i] += kBackground[i >> 4];
      t[i] += 'm';
    }
    return t;
  }();
  return sequences[static_cast<size_t>((b & 15) * 16 + (f & 15))];
}

void convert_colour_codes(TerminalContext& d, std::string& work, size_t pos) {
  while (pos != std::string::npos && pos + 1 < work.size()) {
    if (pos + 3 < work.size() && is_code_hex(work[pos + 2]) && is_code_hex(work[pos + 3])) {
      const std::string code = work.substr(pos, 4);
      const std::string seq = colour_code_sequence(d, code);
      replace_text(work, code, seq);
      // The sequence holds no "@X"; what follows it is unseen.
      pos = work.find("@X", std::min(pos + seq.size(), work.size()));
    } else {
      work[pos + 1] = 'x';
      return;
    }
  }
}

}  // namespace wn
