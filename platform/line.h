#pragma once
// one open connection to the caller.

namespace wn::platform {

class Line {};

}  // namespace wn::platform
