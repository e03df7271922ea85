#pragma once
// the local keyboard, keys as the PC gives them.

namespace wn::platform {

class Keyboard {};

}  // namespace wn::platform
