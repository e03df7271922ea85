#pragma once
// The host's caller log (PCBOARD.DAT line 30) and its printer copy.
// Entries are exactly 62 characters and CR LF, control characters written
// as '?'; the log is only appended to, never created, and an entry that
// cannot be written is dropped silently.

#include <string_view>

#include "util/message_params.h"

namespace wn {
struct TerminalContext;

// Expands macros in `text` (at most 255; its colours leave no bytes),
// prints it when the door file's printer flag is on, and appends it to the
// caller log cut or padded to 62.
void write_log(TerminalContext& d, std::string_view text);
// With `show`, first sends "$WHITE$" + text as a line to caller and sysop;
// then write_log of six spaces + text (text at most 128).
void log_line(TerminalContext& d, std::string_view text, bool show);
// log_line of a message with parameters ($2$ .. $7L$).
void log_line(TerminalContext& d, std::string_view text, bool show, const MessageArgs& args);
// log_line of a text that may not fit one entry (a stop's reason, at most
// 255): shown whole, and logged on as many entries as it takes, each six
// spaces and up to 56 characters, broken after a blank where there is one.
void log_whole_line(TerminalContext& d, std::string_view text, bool show);
// A line of a caller's own words (at most 128) for the log: six spaces and
// the text as typed, never expanded, its control characters replaced by
// '?', printed and appended as write_log does. Not shown.
void log_caller_text(TerminalContext& d, std::string_view text);
// Sends the first 128 characters of `text` to the printer of PCBOARD.DAT
// line 119 (0 = none). A time-out stops this text and switches the door
// file's printer flag and printer_echo off.
void print_text(TerminalContext& d, std::string_view text);

}  // namespace wn
