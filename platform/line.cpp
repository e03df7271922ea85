#include "platform/line.h"

namespace wn::platform {

int64_t monotonic_ms() { return 0; }
int Line::open(std::string_view, int) { return 2; }
void Line::close() {}
size_t Line::read(uint8_t*, size_t) { return 0; }
size_t Line::write(const uint8_t*, size_t n) { return n; }
bool Line::carrier() { return false; }
bool Line::cts() { return true; }
void Line::set_dtr(bool) {}
void Line::set_rts(bool) {}
void Line::wait(int, bool, int) {}
void Line::note_hang_up() {}
void Line::refresh_state() {}

}  // namespace wn::platform
