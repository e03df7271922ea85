#pragma once
// Programs run from the door: the command interpreter for the sysop's shell
// and for external commands, started and waited for in the foreground.
//
// A child keeps nothing of the door's but what it is given: its standard
// input, output and error are the sysop's terminal (or /dev/null), every
// other descriptor is closed (the door's data files, their locks, the
// caller's line) unless listed in keep_fds, and its signals are the
// defaults. While the door waits it ignores SIGINT and SIGQUIT, so a Ctrl-C
// at the terminal reaches the child only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wn::platform {

struct ChildProgram {
  std::vector<std::string> argv;  // argv[0] is the program's path
  // The sysop's terminal: the child's standard input, output and error.
  // -1: /dev/null for all three.
  int terminal_fd = -1;
  // Descriptors the child keeps at their numbers (the caller's line while
  // the door keeps its port).
  std::vector<int> keep_fds;
  // Written to the terminal before the program starts (the door's own
  // screen is put away by then).
  std::string greeting;
};

// Runs the program and waits for it. Its exit status (128 + the signal
// when a signal ended it), or -1 when it could not be started.
int run_program(const ChildProgram& program);

// The interpreter to run: `comspec` when it names an executable file, else
// $SHELL when that does, else /bin/sh.
std::string command_interpreter(const std::optional<std::string>& comspec);

// A word as one argument of a POSIX shell whatever it holds: in single
// quotes, each ' written as '\''.
std::string shell_quote(std::string_view word);

}  // namespace wn::platform
