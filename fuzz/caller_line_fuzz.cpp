// The caller's line with its filters on a real socket: telnet or not, code
// page 437 or UTF-8 (chosen, or asked of the terminal when the line opens).
// Any bytes from the caller, in any pieces, read through buffers of any
// size, and any bytes from the door, written while the caller reads slowly
// (so the socket fills and writes are cut short):
//   - the keys read are exactly what the caller's bytes carry: telnet
//     commands out, the terminal's answer to the probe out, UTF-8 decoded
//     as one stream across the probe and across reads;
//   - the caller receives exactly the door's bytes that write() said it
//     took, each in its whole form for the caller's terminal, and nothing
//     else but negotiation.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/cp437.h"
#include "common/line_choice.h"
#include "common/utf8.h"
#include "platform/line.h"
#include "serial/charset_probe.h"
#include "serial/filtered_line.h"
#include "serial/telnet.h"

namespace {

using wn::CallerCharset;
using wn::Telnet;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ == size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string_view bytes(size_t n) {
    n = std::min(n, size_ - at_);
    std::string_view s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void send_all(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
    if (n <= 0) std::abort();  // the caller's side never fills in these runs
    s.remove_prefix(static_cast<size_t>(n));
  }
}

std::string drain(int fd) {
  std::string got;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

// The door's data in a telnet stream it sent: its commands (answers to the
// caller's negotiation) out, IAC IAC one 255.
std::string telnet_data(std::string_view wire) {
  std::string out;
  for (size_t i = 0; i < wire.size(); ++i) {
    const auto b = static_cast<uint8_t>(wire[i]);
    if (b != Telnet::kIac) {
      out += wire[i];
      continue;
    }
    if (++i >= wire.size()) break;
    const auto verb = static_cast<uint8_t>(wire[i]);
    if (verb == Telnet::kIac) {
      out += wire[i];
    } else if (verb >= Telnet::kWill) {
      ++i;  // the option
    }
  }
  return out;
}

std::string utf8_decoded(std::string_view bytes) {
  wn::Utf8Decoder decoder;
  std::string out;
  for (char c : bytes) decoder.feed(static_cast<uint8_t>(c), out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  Input in(data, size);
  const uint8_t flags = in.byte();
  const bool telnet = flags & 1;
  const auto charset = static_cast<CallerCharset>((flags >> 1) % 3);
  const bool answers_utf8 = flags & 8;  // the terminal's answer to the probe
  const size_t read_size = 1 + in.byte() % 64;

  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
  const int caller = sv[0];
  const int door = sv[1];
  fcntl(caller, F_SETFL, fcntl(caller, F_GETFL) | O_NONBLOCK);
  int small = 4096;  // the door's writes are cut short soon
  setsockopt(door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

  // What the caller sends before the line opens: the answers the door waits
  // for (so that opening never waits out its time-outs), then bytes of the
  // input, typed while the terminal is asked.
  std::string sent;
  if (telnet) sent += "\xff\xfd\x01\xff\xfd\x03";
  if (charset == CallerCharset::automatic) sent += answers_utf8 ? "\x1b[5;2R" : "\x1b[5;3R";
  sent += in.bytes(in.byte());
  send_all(caller, sent);

  wn::LineChoice choice;
  choice.kind = wn::LineChoice::Kind::descriptor;
  choice.name = "fuzz";
  choice.fd = door;
  choice.telnet = telnet;
  choice.charset = charset;
  wn::platform::Line socket;
  wn::FilteredLine line(socket);
  if (line.open(choice) != 0) std::abort();
  // The character set chosen, or the terminal's answer: the checks below
  // fail on any other.
  const bool utf8 =
      charset == CallerCharset::automatic ? answers_utf8 : charset == CallerCharset::utf8;
  drain(caller);  // the offers and the probe

  std::string keys, taken, received;
  // A read may give no key while bytes wait (a telnet command cut by the
  // buffer's end): read on while the socket has any.
  auto read_keys = [&] {
    uint8_t buf[64];
    for (;;) {
      const size_t n = line.read(buf, read_size);
      if (n > read_size) std::abort();
      keys.append(reinterpret_cast<const char*>(buf), n);
      pollfd p{door, POLLIN, 0};
      if (n == 0 && poll(&p, 1, 0) <= 0) return;
    }
  };
  while (!in.empty()) {
    const uint8_t op = in.byte();
    const size_t n = 1 + (op & 0x3F);
    if (op & 0x80) {
      // The door's bytes; what the line takes is the caller's to see.
      std::string_view out = in.bytes(n);
      const size_t took = line.write(reinterpret_cast<const uint8_t*>(out.data()), out.size());
      if (took > out.size()) std::abort();
      taken.append(out.substr(0, took));
    } else {
      const std::string_view typed = in.bytes(n);
      send_all(caller, typed);
      sent += typed;
    }
    if (op & 0x40) received += drain(caller);
    read_keys();
  }
  received += drain(caller);
  read_keys();
  line.close();  // what waits on the wire goes out
  received += drain(caller);
  if (line.hung_up()) std::abort();

  // The keys: the caller's stream through one telnet filter (however the
  // line's reads cut it), the probe's answer out, decoded as one.
  std::string expected = sent;
  if (telnet) {
    Telnet whole;
    expected.clear();
    whole.receive(reinterpret_cast<const uint8_t*>(sent.data()), sent.size(), expected);
  } else {
    expected.clear();  // without telnet a NUL right after a CR is the rest of an Enter
    for (size_t i = 0; i < sent.size(); ++i)
      if (!(sent[i] == '\0' && i > 0 && sent[i - 1] == '\r')) expected += sent[i];
  }
  if (charset == CallerCharset::automatic) {
    std::string probe_keys = expected;
    if (!wn::take_cursor_report(probe_keys)) std::abort();
    expected = probe_keys;
  }
  if (utf8) expected = utf8_decoded(expected);
  if (keys != expected) std::abort();

  // The door's bytes, each in its whole form for the caller's terminal.
  std::string forms;
  if (utf8)
    wn::append_cp437_as_utf8(reinterpret_cast<const uint8_t*>(taken.data()), taken.size(), forms);
  else
    forms = taken;
  if ((telnet ? telnet_data(received) : received) != forms) std::abort();

  ::close(caller);
  ::close(door);
  return 0;
}
