#pragma once
// The setup dialogue: a fixed series of questions, one answer a line, that
// builds the door's configuration record and writes it under the name the
// sysop types. A record already there gives each question its setting, which
// Enter keeps. Nothing is written before the last answer.

#include "setup/setup_state.h"

namespace wn::setup {

// Exit code of a scripted answer that is not allowed (a word that is not a
// number, a number out of its range).
inline constexpr int kBadAnswer = 106;
// Exit code of a scripted run whose file name leads to a file that is not a
// configuration record: it is left alone.
inline constexpr int kExitNotARecord = 4;

// Runs the dialogue once. Ends normally after writing the file; an early
// end (a scripted answer not allowed, a file that cannot or must not be
// written, the answers running out) throws ProcessExit with the exit code, the message in
// s.stop_message.
void run_dialogue(SetupRun& s);

}  // namespace wn::setup
