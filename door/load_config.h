#pragma once
// Reading the door's configuration record at start-up and acting on the
// settings that take effect before any screen.

namespace wn {
struct Door;
struct UtilContext;
class DoorConfig;

inline constexpr const char* kConfigFileName = "WALLNOTE.CNF";

// Conference 0 and its message base; WALLNOTE.CNF from the current
// directory (missing, unreadable or short: the run-time I/O error stop);
// graphics forced on when the record asks; the caller list opened; a random
// stat design (5) and header type (4) chosen once for this run.
void load_config(Door& d);
// WALLNOTE.CNF read whole as a call reads it, by the call and the setup
// check alike: missing, not a file, unreadable or shorter than its record is
// the run-time error stop that names it and says what to do.
void read_config_record(UtilContext& d, DoorConfig& config);

}  // namespace wn
