// Output to the caller: a 1 MB text through send_remote and new_line into
// a socket pair whose other end reads as fast as it can, beside `cat` of the
// same file into the same kind of socket pair.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "door/door.h"
#include "platform/line.h"
#include "serial/serial_port.h"
#include "terminal/output.h"

namespace {

constexpr size_t kTextSize = 1 << 20;

// Lines of 78 characters, as a wall or a listing would send them.
const std::vector<std::string>& text_lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> v;
    size_t total = 0;
    for (int i = 0; total < kTextSize; ++i) {
      std::string line = "Line " + std::to_string(i) + ": the wall of notes left by callers ";
      while (line.size() < 78) line += static_cast<char>('a' + (line.size() + i) % 26);
      total += line.size() + 2;
      v.push_back(std::move(line));
    }
    return v;
  }();
  return lines;
}

// The same text as a file with CR LF line ends, for cat.
const std::string& text_file() {
  static const std::string path = [] {
    std::string p = "/tmp/wn-serial-bench-" + std::to_string(getpid()) + ".txt";
    FILE* f = std::fopen(p.c_str(), "wb");
    for (const auto& line : text_lines()) {
      std::fwrite(line.data(), 1, line.size(), f);
      std::fwrite("\r\n", 1, 2, f);
    }
    std::fclose(f);
    return p;
  }();
  return path;
}

size_t text_bytes() {
  size_t n = 0;
  for (const auto& line : text_lines()) n += line.size() + 2;
  return n;
}

// Reads from fd until `expected` bytes (or end of file) have arrived.
size_t read_all(int fd, size_t expected) {
  std::vector<char> buf(1 << 17);
  size_t got = 0;
  while (got < expected) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno == EAGAIN) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 1000);
    } else if (errno != EINTR) {
      break;
    }
  }
  return got;
}

void BM_DoorSendRemoteNewLine(benchmark::State& state) {
  const auto& lines = text_lines();
  const size_t expected = text_bytes();
  for (auto _ : state) {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    size_t got = 0;
    {
      wn::Door d;
      d.host.local_mode = false;
      d.host.local_connection = false;
      d.host.serial_via_bios = false;
      d.host.port_number = 1;
      d.filtered_line.open(wn::parse_line_choice("fd:" + std::to_string(sv[1]), 1));
      wn::open_port(d);
      d.out.line_count = -30000;  // non-stop, as a listing the caller asked for
      std::thread reader([&] { got = read_all(sv[0], expected); });
      for (const auto& line : lines) {
        wn::send_remote(d, line);
        wn::new_line(d);
      }
      wn::drain_output(d);
      reader.join();
      wn::close_port(d);
    }
    ::close(sv[0]);
    ::close(sv[1]);
    if (got != expected)
      state.SkipWithError(
          ("short read: " + std::to_string(got) + " of " + std::to_string(expected)).c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * expected));
}
BENCHMARK(BM_DoorSendRemoteNewLine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatIntoSocketPair(benchmark::State& state) {
  const std::string& path = text_file();
  const size_t expected = text_bytes();
  for (auto _ : state) {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(sv[1], 1);
      execlp("cat", "cat", path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(sv[1]);
    size_t got = read_all(sv[0], expected);
    waitpid(pid, nullptr, 0);
    ::close(sv[0]);
    if (got != expected)
      state.SkipWithError(
          ("short read: " + std::to_string(got) + " of " + std::to_string(expected)).c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * expected));
}
BENCHMARK(BM_CatIntoSocketPair)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(text_file().c_str());
  return 0;
}
