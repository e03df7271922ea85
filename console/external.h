#pragma once
// Programs run from the door while the caller waits.

#include <string>

namespace wn {
struct ConsoleContext;

struct ExternalCommand {
  std::string program;  // the sysop's command text
  // The command line as the translation built it: the sysop's text, a
  // blank, the caller's further words as typed (which the length limit
  // counts). Empty: the sysop's text alone.
  std::string line;
};

// Runs the command through the command interpreter and waits. The sysop's
// text is shell syntax; every macro expanded into it and every caller word
// is quoted, so nothing the caller influences is syntax. Unless NOSAVE is
// set the caller's records are saved and the port closed for the program,
// and taken back afterwards; then $DOOR.CMD and $DOOR.RES are read.
void run_external(ConsoleContext& d, const ExternalCommand& command);

// The command line run_external hands the interpreter (after its "-c"),
// and the words as expanded. Empty when the command line, with its macros
// expanded and the interpreter's own start in front, is too long.
struct ShellCommand {
  std::string line;   // for the interpreter
  std::string plain;  // words as expanded, unquoted, joined by blanks
};
ShellCommand build_shell_command(ConsoleContext& d, const ExternalCommand& command);

}  // namespace wn
