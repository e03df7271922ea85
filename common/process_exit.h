#pragma once
// The door's two ways out (the one normal exit and the fatal stop) end the
// process by throwing this; main catches it and returns the code. Tests run
// those routines in-process and catch it themselves.

namespace wn {

struct ProcessExit {
  int code;
};

// The door's exit code when it stops without going back to the host: the
// fatal stop, a fault, exhausted memory, a command line it cannot use.
inline constexpr int kFatalExitCode = 99;

}  // namespace wn
