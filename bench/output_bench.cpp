// The output pipeline to a caller on a socket pair (read as fast as it
// comes) with the local screen on: display_text of a typical line with four
// colour codes and two macros, send_raw of plain text, and memcpy of the
// same bytes for scale.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "door/door.h"
#include "serial/serial_port.h"
#include "terminal/output.h"

namespace {

// 80 characters as written, 4 colour codes and 2 macros.
const std::string kMacroLine =
    "@X0E@SYSTIME@ @X0BWelcome back, @X0F@USER@@X07! Leave a note on the wall, please";
const std::string kPlainLine =
    "A plain line of eighty characters, as a listing or a wall sends it to a caller..";

// A caller that reads everything the door sends until the line closes.
class Caller {
 public:
  Caller() {
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv_);
    reader_ = std::thread([this] {
      char buf[1 << 16];
      for (;;) {
        ssize_t n = ::read(sv_[0], buf, sizeof buf);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        break;
      }
    });
  }
  ~Caller() {
    ::shutdown(sv_[1], SHUT_RDWR);
    reader_.join();
    ::close(sv_[0]);
    ::close(sv_[1]);
  }
  int door_fd() const { return sv_[1]; }

 private:
  int sv_[2] = {-1, -1};
  std::thread reader_;
};

void setup_door(wn::Door& d, const Caller& caller) {
  d.host.local_mode = false;
  d.host.local_connection = false;
  d.host.serial_via_bios = false;
  d.host.graphics_on = true;
  d.host.caller_full_name = "JOHN DOE";
  d.host.user.set_times_on(1234);
  d.host.door_file.set_display(true);
  d.host.door_file.set_caller_alarm(true);
  d.screen.set_window(1, 23);
  d.host.port_number = 1;
  d.filtered_line.open(wn::parse_line_choice("fd:" + std::to_string(caller.door_fd()), 1));
  wn::open_port(d);
  d.out.line_count = -30000;
}

void BM_DisplayTextMacroLine(benchmark::State& state) {
  Caller caller;
  auto d = std::make_unique<wn::Door>();
  setup_door(*d, caller);
  for (auto _ : state) wn::display_text(*d, kMacroLine);
  wn::drain_output(*d);
  wn::close_port(*d);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMacroLine.size()));
}
BENCHMARK(BM_DisplayTextMacroLine);

void BM_SendRawPlainLine(benchmark::State& state) {
  Caller caller;
  auto d = std::make_unique<wn::Door>();
  setup_door(*d, caller);
  for (auto _ : state) wn::send_raw(*d, kPlainLine);
  wn::drain_output(*d);
  wn::close_port(*d);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainLine.size()));
}
BENCHMARK(BM_SendRawPlainLine);

void BM_MemcpyLine(benchmark::State& state) {
  char dst[128];
  for (auto _ : state) {
    std::memcpy(dst, kPlainLine.data(), kPlainLine.size());
    benchmark::DoNotOptimize(dst);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainLine.size()));
}
BENCHMARK(BM_MemcpyLine);

}  // namespace

BENCHMARK_MAIN();
