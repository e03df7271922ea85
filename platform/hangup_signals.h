#pragma once
// The host's word that the call is over: SIGHUP or SIGTERM, which hosts
// send when the caller drops (often SIGHUP, then SIGTERM, then SIGKILL after
// a grace period) or when they shut down. The handler only notes the signal
// and makes a descriptor readable, so that a wait blocked in poll wakes at
// once; the door then ends the call its ordinary way. SIGPIPE is ignored: a
// write to a peer that has gone is an error the line reports as a hang-up.

namespace wn::platform {

// Catches SIGHUP and SIGTERM from now on and ignores SIGPIPE. Safe to call
// again.
void catch_hangup_signals();

// True once SIGHUP or SIGTERM has arrived (and stays true). Asking empties
// the wake descriptor, so a wait that watches it blocks again afterwards.
bool hangup_signalled();

// Readable from a signal's arrival until hangup_signalled() is next asked;
// -1 before catch_hangup_signals().
int hangup_wake_fd();

}  // namespace wn::platform
