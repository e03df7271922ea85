// The memory line's attach, apart from the rest: it needs the serial
// driver, which the tests of the layers below it do not link.

#include <gtest/gtest.h>

#include "serial/serial_context.h"
#include "serial/serial_port.h"
#include "tests/support/memory_line.h"

namespace wn::test {

void MemoryLine::attach(SerialContext& d, bool via_bios) {
  ASSERT_EQ(&d.line, this) << "the context is built on another line";
  if (!d.clock.is_set()) {
    platform::DosDateTime t;
    t.year = 1992, t.month = 6, t.day = 17, t.weekday = 3, t.hour = 12;
    d.clock.set(t);
  }
  run_on(d.clock);
  d.host.serial_via_bios = via_bios;
  d.host.local_mode = false;
  d.host.local_connection = false;
  if (d.host.port_number == 0) d.host.port_number = 1;
  LineChoice memory;
  memory.name = "memory";
  ASSERT_EQ(d.filtered_line.open(memory), 0);
  open_port(d);
}

}  // namespace wn::test
