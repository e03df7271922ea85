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

}  // namespace wn
