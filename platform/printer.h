#pragma once
// the local printers LPT1..LPT3.

namespace wn::platform {

class Printer {};

}  // namespace wn::platform
