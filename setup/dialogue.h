#pragma once
// The setup dialogue: a fixed series of questions, one answer a line, that
// builds the door's configuration record afresh and writes it under the
// name the sysop types. Nothing is written before the last answer.

#include "setup/setup_state.h"

namespace wn::setup {

// The run-time error number of a number answer that is not a number.
inline constexpr int kBadNumber = 106;

// Runs the dialogue once. Ends normally after writing the file; an early
// end (a bad number, a file that cannot be written, the answers running
// out) throws ProcessExit with the exit code, the message in
// s.stop_message.
void run_dialogue(SetupRun& s);

}  // namespace wn::setup
