#pragma once
// Macro substitution: the 71 names that stand for facts about the caller
// and the call, colours, screen actions and the message parameters.

#include <array>
#include <string>
#include <string_view>

namespace wn {
struct TerminalContext;

inline constexpr int kMacroCount = 71;
// The macro names by entry number; the number selects the handler and the
// scanning order.
extern const std::array<std::string_view, kMacroCount> kMacroNames;

// Replaces the macros of s in place (s is cut at 255 characters). The side
// effects of @CLS@, $NONSTOP$, @MORE@, @WAIT@ and @BEEP@ happen here, before
// any of the text is sent.
void expand_macros(TerminalContext& d, std::string& s);
// expand_macros when it needs no more than its quick path: a text with no
// macro or with plain colour codes only, which acts on nothing and reads
// nothing but graphics_on (a colour becomes the current colour). False
// leaves s as it was (cut at 255) for expand_macros.
bool expand_plain_macros(TerminalContext& d, std::string& s);
// expand_macros by the table scan alone, without the quick path for texts
// of plain colour codes: the two must agree (the tests and the fuzz target
// hold them to it).
void expand_macros_by_table(TerminalContext& d, std::string& s);

// expand_macros for a line of the log: every macro acts as expand_macros
// has it act (a colour still becomes the current colour), but the colour
// codes and colour names put no bytes into the line. The log is read as
// text, on any terminal: a colour sequence there would colour every line
// after it and take columns of its 62.
void expand_log_macros(TerminalContext& d, std::string& s);

// expand_macros for text a caller wrote that other callers are shown (a
// wallnote): the colour codes and colour names take effect, and the macros
// that show the viewer's own call (name, city, time left, ...) or what every
// caller is shown anyway (the board's name, the date and time) are replaced.
// The macros that act on the viewer's terminal or wait for keys (@CLS@,
// @WAIT@, @MORE@, @BEEP@, $CLREOL$, $NONSTOP$, $IFMEMBER-) and those that
// tell the board's paths, settings or the door's message parameters stay as
// they were typed.
void expand_caller_macros(TerminalContext& d, std::string& s);

}  // namespace wn
