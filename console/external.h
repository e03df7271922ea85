#pragma once
// Programs run from the door while the caller waits.

#include <string>
#include <vector>

namespace wn {
struct ConsoleContext;

struct ExternalCommand {
  std::string program;                    // the sysop's command text
  std::vector<std::string> caller_words;  // words the caller typed after it
};

// Runs the command through the command interpreter and waits. The sysop's
// text is shell syntax; every macro expanded into it and every caller word
// is quoted, so nothing the caller influences is syntax. Unless NOSAVE is
// set the caller's records are saved and the port closed for the program,
// and taken back afterwards; then $DOOR.CMD and $DOOR.RES are read.
void run_external(ConsoleContext& d, const ExternalCommand& command);

// The command line run_external hands the interpreter (after its "-c"),
// and the length-checked form the door's limit applies to. Empty when
// the command is too long.
struct ShellCommand {
  std::string line;   // for the interpreter
  std::string plain;  // words as expanded, unquoted
};
ShellCommand build_shell_command(ConsoleContext& d, const ExternalCommand& command);

}  // namespace wn
