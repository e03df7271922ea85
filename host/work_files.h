#pragma once
// The names of the small files the door shares with the host and with the
// programs started from it, built once at start-up after the host files
// are read: $SCRATCH$/$MAIL$, the result file $DOOR.RES ($R$), the debug
// capture file and $DOOR.CMD.

namespace wn {
struct HostState;

// From the user record's file number, the host configuration, CAPFILE and
// the system directory.
void make_file_names(HostState& h);

}  // namespace wn
