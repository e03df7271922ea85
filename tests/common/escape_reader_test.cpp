// The escape-sequence reader: byte streams, in pieces, to the events its
// users act on.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/escape_reader.h"

namespace wn {
namespace {

using Rules = EscapeReader::Rules;
using Event = EscapeReader::Event;

// The cap counts the bytes from ESC through the final byte: ESC, '[', twelve ';', '1' and 'A' make
// 16 and still pass.
constexpr Rules kStrict{.strict = true, .longest = 16};
constexpr Rules kLoose{.strict = false, .longest = 16};
// A limit of 0 means no cap. The case with the large numbers needs this, as its sequence is 25
// bytes long.
constexpr Rules kAnyLength{.strict = true, .longest = 0};
// Strictness and length stay at the reader's defaults here. This form skips other bytes until a
// letter comes, so the 3 and the 2 on either side of "~" and an ESC join into the field 32.
constexpr Rules kConsole{.form = EscapeReader::Form::console};

// A space is written as <20>, not as itself, because trace puts spaces between events. DEL,
// controls and bytes from 0x80 up also come out in hex.
std::string byte_text(uint8_t b) {
  if (b > 0x20 && b < 0x7F) return std::string(1, static_cast<char>(b));
  char hex[8];
  std::snprintf(hex, sizeof hex, "<%02x>", b);
  return hex;
}

// A sequence as CSI[ (bracketed), its fields (a huge one's low bits and *),
// + for intermediates, ? for other parameter bytes, then the final byte.
std::string csi_text(const EscapeReader& r) {
  std::string s = r.bracketed() ? "CSI[(" : "CSI(";
  for (size_t i = 0; i < r.fields(); ++i) {
    const EscapeReader::Field f = r.field(i);
    if (i > 0) s += ';';
    // A field without digits prints nothing, which keeps it apart from a typed 0. With 32 low bits
    // kept, 4294967326 is 2^32 + 30 and prints as "30*".
    if (f.digits) s += std::to_string(f.value) + (f.huge ? "*" : "");
  }
  s += ')';
  if (r.intermediates()) s += '+';
  if (r.other_parameters()) s += '?';
  return s + byte_text(r.final_byte());
}

// The events of the pieces fed one after another, each byte once: after a
// sequence ends unfinished the byte is text unless it began the next one.
std::string trace(Rules rules, const std::vector<std::string>& pieces) {
  // One reader serves all the pieces, so a sequence cut between feeds must still come out as one
  // event.
  EscapeReader reader(rules);
  std::string out;
  auto add = [&](const std::string& s) { out += (out.empty() ? "" : " ") + s; };
  for (const std::string& piece : pieces) {
    for (char c : piece) {
      const auto b = static_cast<uint8_t>(c);
      // Shared by the two events that end a sequence on an unfitting byte. The byte is named in
      // the event, then reported again as text if the reader is idle: ESC x gives "ESC(x) x",
      // while ESC ESC gives just "ESC(<1b>)" because the second ESC has already opened a sequence.
      const auto ended = [&](const char* what) {
        add(what + ("(" + byte_text(b) + ")"));
        if (!reader.in_sequence()) add(byte_text(b));
      };
      switch (reader.feed(b)) {
        case Event::none: break;
        case Event::text: add(byte_text(b)); break;
        case Event::csi: add(csi_text(reader)); break;
        case Event::ss3: add("SS3(" + byte_text(b) + ")"); break;
        case Event::escape: ended("ESC"); break;
        case Event::broken: ended("BROKEN"); break;
        // No byte is printed, since what was swallowed belongs to the dropped sequence; text
        // resumes after its final byte.
        case Event::overlong: add("OVERLONG"); break;
      }
    }
  }
  // Input that stops inside a sequence raises no event of its own, so the open state is made
  // visible here.
  if (reader.in_sequence()) add("...");
  return out;
}

// Each row gives the rules, the input pieces and the expected trace. A literal in which a hex
// digit follows \x1b has to be split, as in "\x1b" "5mx", or the compiler would take the 5 as part
// of the escape.
TEST(EscapeReader, StreamsToEvents) {
  struct Case {
    const char* what;
    Rules rules;
    std::vector<std::string> pieces;
    std::string events;
  } cases[] = {
      {"text around a cursor key", kStrict, {"a\x1b[1;5Ab"}, "a CSI(1;5)A b"},
      {"split across feeds", kStrict, {"\x1b", "[1", ";", "5A"}, "CSI(1;5)A"},
      {"not ended yet", kStrict, {"\x1b[12;"}, "..."},
      {"SS3", kStrict, {"\x1bO", "P"}, "SS3(P)"},
      {"SS3 takes only a final byte", kStrict, {"\x1bO1"}, "BROKEN(1) 1"},
      {"the linux console's F1", kStrict, {"\x1b[[A"}, "CSI[()A"},
      {"empty fields", kStrict, {"\x1b[;m\x1b[m"}, "CSI(;)m CSI()m"},
      {"private and intermediate bytes", kStrict, {"\x1b[?25h\x1b[1 q"}, "CSI(25)?h CSI(1)+q"},
      {"numbers past 65535 keep their low bits",
       kAnyLength,
       {"\x1b[65535;65536;4294967326m"},
       "CSI(65535;65536*;30*)m"},
      {"ESC and a byte that opens nothing",
       kStrict,
       {"\x1bx\x1b\x1b[A"},
       "ESC(x) x ESC(<1b>) CSI()A"},
      {"a control breaks it", kStrict, {"\x1b[1\r", "a"}, "BROKEN(<0d>) <0d> a"},
      {"an ESC breaks it and starts the next", kStrict, {"\x1b[2\x1b[B"}, "BROKEN(<1b>) CSI()B"},
      {"strict: a parameter after an intermediate", kStrict, {"\x1b[ 1~"}, "BROKEN(1) 1 ~"},
      {"loose: read to its final byte", kLoose, {"\x1b[ 1~"}, "CSI(1)+~"},
      {"strict: ESC [ [ takes only a final byte", kStrict, {"\x1b[[1A"}, "BROKEN(1) 1 A"},
      {"loose: ESC [ [ read on", kLoose, {"\x1b[[1A"}, "CSI[(1)A"},
      {"16 bytes", kStrict, {"\x1b[" + std::string(12, ';') + "1A"}, "CSI(;;;;;;;;;;;;1)A"},
      {"16 without a final byte: the rest up to one is ignored",
       kLoose,
       {"\x1b[" + std::string(14, ';'), "1\x1b\r", "Ab"},
       "OVERLONG b"},
      {"no limit", kConsole, {"\x1b[" + std::string(40, '0') + "7m"}, "CSI(7)m"},
      {"console: ESC alone opens it",
       kConsole,
       {"\x1b"
        "5mx"},
       "CSI(5)m x"},
      {"console: only a letter ends it", kConsole, {"\x1b[\r\n?3", "~\x1b", "2Cq"}, "CSI(32)C q"},
      {"console: 'O' is a letter", kConsole, {"\x1bOA"}, "CSI()O A"},
      // ESC, CAN and SUB anywhere in a sequence.
      {"an ESC in every state begins the next",
       kLoose,
       {"\x1bO\x1b[\x1b[1\x1b[ \x1b[[\x1b[B"},
       "BROKEN(<1b>) BROKEN(<1b>) BROKEN(<1b>) BROKEN(<1b>) BROKEN(<1b>) CSI()B"},
      {"CAN and SUB cancel a sequence and are the user's",
       kStrict,
       {"\x1b[1\x18", "\x1bO\x1a", "\x1b\x18"},
       "BROKEN(<18>) <18> BROKEN(<1a>) <1a> ESC(<18>) <18>"},
      {"the new sequence's fields are its own",
       kStrict,
       {"\x1b[7;8\x1b[2A"},
       "BROKEN(<1b>) CSI(2)A"},
      {"a high byte ends it and is text", kStrict, {"\x1b[\xc3\xa9"}, "BROKEN(<c3>) <c3> <a9>"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's description tells which one
  // failed.
  for (const Case& c : cases) EXPECT_EQ(trace(c.rules, c.pieces), c.events) << c.what;
}

TEST(EscapeReader, LengthAndStateOfASequence) {
  EscapeReader reader(kLoose);
  for (char c : std::string_view("\x1b[[A")) reader.feed(static_cast<uint8_t>(c));
  // The length outlives the sequence: ESC, '[', '[' and 'A' are still counted as 4 after the final
  // byte has closed it.
  EXPECT_EQ(reader.length(), 4u);
  EXPECT_FALSE(reader.in_sequence());
  reader.feed(0x1b);
  EXPECT_EQ(reader.state(), EscapeReader::State::escape);
  reader.feed('O');
  EXPECT_EQ(reader.state(), EscapeReader::State::ss3);
  // Dropped in the middle of SS3, where 'A' would have been the final byte; after the reset the
  // same 'A' is plain text.
  reader.reset();
  EXPECT_EQ(reader.feed('A'), Event::text);
  // The ESC that broke a sequence is the first byte of the next.
  for (char c : std::string_view("\x1b[12")) reader.feed(static_cast<uint8_t>(c));
  // One feed does two things: it reports the old sequence as broken and opens a new one, so the
  // caller must not feed this ESC again.
  EXPECT_EQ(reader.feed(0x1b), Event::broken);
  EXPECT_EQ(reader.state(), EscapeReader::State::escape);
  // Counting restarts with that ESC, so the four bytes of the broken sequence do not use up the
  // new one's limit.
  EXPECT_EQ(reader.length(), 1u);
}

}  // namespace
}  // namespace wn
