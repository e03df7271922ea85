#pragma once
// Prompts in the door's colours, the pause prompts, paging of long listings
// (the More prompt).

#include <string_view>

namespace wn {
struct TerminalContext;

// "$YELLOW$" text " $GREEN$" choices (each cut at 80).
void show_prompt(TerminalContext& d, std::string_view text, std::string_view choices);
// show_prompt, a command line that blanks the prompt, the PROXMORE
// translation of its first word; line_count := 1.
void prompt_command(TerminalContext& d, std::string_view text, std::string_view choices);
// show_prompt, a command line that ends the prompt's line.
void prompt_line(TerminalContext& d, std::string_view text, std::string_view choices);
// prompt_line with "(Enter)=none? ".
void prompt_none(TerminalContext& d, std::string_view text);
// "Press (Enter) to continue:" with the type-ahead emptied.
void press_enter(TerminalContext& d);
// press_enter after a listing of 2..999 lines, unless the caller is an
// expert or pauses are off.
void pause_after_listing(TerminalContext& d);
// Makes the next more_check prompt.
void force_more(TerminalContext& d);
// Called before each line of a listing; true means stop listing.
bool more_check(TerminalContext& d);

}  // namespace wn
