#pragma once
// The host configuration PCBOARD.DAT, read once at start-up by line number.

#include <cstdint>

#include "platform/clock.h"

namespace wn {
struct HostContext;
struct HostState;

// Reads PCBOARD.DAT from system_dir into d.host.pcb (fatal 108 when it is
// missing), sets the serial port number, the default colour and seven_bit.
void read_pcboard_dat(HostContext& d);
// Minutes until the caller must be off for the scheduled event (line 113
// less line 114), 9999 when no event is set (line 112). The logon minute is
// the door file's.
int16_t event_minutes_left(const platform::Clock& clock, const HostState& h);

}  // namespace wn
