// The in-process half of the virtual caller, apart from the rest: it needs
// the serial driver, which the tests of the layers below it do not link.

#include <gtest/gtest.h>

#include "serial/serial_context.h"
#include "serial/serial_port.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {

void VirtualCaller::attach(SerialContext& d, bool via_bios) {
  d.host.serial_via_bios = via_bios;
  d.host.local_mode = false;
  d.host.local_connection = false;
  if (d.host.port_number == 0) d.host.port_number = 1;
  int err = d.filtered_line.open(parse_line_choice(comdev(), d.host.port_number));
  ASSERT_EQ(err, 0) << "cannot open " << comdev();
  open_port(d);
}

}  // namespace wn::test
