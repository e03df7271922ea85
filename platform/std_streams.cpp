#include "platform/std_streams.h"

#include <unistd.h>

namespace wn::platform {

bool standard_input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace wn::platform
