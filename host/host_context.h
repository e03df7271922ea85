#pragma once
// The host's facts for this call, above the utilities that read them.

#include "host/host_state.h"
#include "util/util_context.h"

namespace wn {

struct HostContext : UtilContext {
  using UtilContext::UtilContext;
  HostState host;
};

}  // namespace wn
