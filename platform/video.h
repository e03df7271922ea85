#pragma once
// the PC's 80x25 text screen: cells, cursor, scroll window; painted on the controlling terminal.

namespace wn::platform {

class Screen {};

}  // namespace wn::platform
