#include "platform/font.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace wn::platform {
namespace {

// The kernel passes glyphs with a pitch of 32 rows, 4 bytes a row at most,
// 512 glyphs at most.
constexpr unsigned kPitch = 32;
constexpr size_t kMaxFontBytes = 512 * kPitch * 4;

// The controlling terminal, when there is one; -1 otherwise.
int open_console() { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); }

bool font_op(int fd, console_font_op& op) { return ::ioctl(fd, KDFONTOP, &op) == 0; }

}  // namespace

bool Font::load(std::span<const uint8_t, kSize> glyphs) {
  int fd = open_console();
  if (fd < 0) return false;
  bool ok = true;
  if (!loaded_) {
    // Keep the console's own font first: without it nothing could be put back.
    saved_.assign(kMaxFontBytes, 0);
    console_font_op get{};
    get.op = KD_FONT_OP_GET;
    get.width = 32;
    get.height = 32;
    get.charcount = 512;
    get.data = saved_.data();
    ok = font_op(fd, get);
    if (ok) {
      saved_width_ = get.width;
      saved_height_ = get.height;
      saved_count_ = get.charcount;
    }
  }
  if (ok) {
    std::vector<uint8_t> data(kGlyphs * kPitch, 0);
    for (size_t g = 0; g < kGlyphs; ++g)
      for (size_t r = 0; r < kRows; ++r) data[g * kPitch + r] = glyphs[g * kRows + r];
    console_font_op set{};
    set.op = KD_FONT_OP_SET;
    set.width = 8;
    set.height = kRows;
    set.charcount = kGlyphs;
    set.data = data.data();
    ok = font_op(fd, set);
    if (ok) loaded_ = true;
  }
  ::close(fd);
  return ok;
}

bool Font::restore() {
  if (!loaded_) return false;
  loaded_ = false;
  int fd = open_console();
  if (fd < 0) return false;
  console_font_op set{};
  set.op = KD_FONT_OP_SET;
  set.width = saved_width_;
  set.height = saved_height_;
  set.charcount = saved_count_;
  set.data = saved_.data();
  bool ok = font_op(fd, set);
  ::close(fd);
  return ok;
}

}  // namespace wn::platform
