#pragma once
// The door's whole state for one call: every layer's slice (see the context
// each layer derives) and the door's own data on top. main creates it and
// every routine reaches the part it needs; a test builds a fresh Door, runs a
// routine and looks at the state.

#include "door/app_state.h"
#include "session/session_context.h"

namespace wn {

struct Door final : SessionContext {
  using SessionContext::SessionContext;  // on the real line, or on the line given
  AppState app;
};

}  // namespace wn
