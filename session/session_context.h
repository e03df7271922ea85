#pragma once
// The call's start and end: start-up, the normal exit with the logoff, and
// the fatal stop, side by side above everything they use.

#include "console/console_context.h"

namespace wn {

struct SessionContext : ConsoleContext {
  using ConsoleContext::ConsoleContext;
  [[noreturn]] void stop_fatally(std::string_view message) override;
};

}  // namespace wn
