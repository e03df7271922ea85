// The standing telnet service of examples/: a listener that starts
// telnet-node.sh for every connection, as inetd or a systemd socket unit
// with Accept=yes does. The test is that listener itself (on a port of its
// own), so that nothing of the machine's is started or stopped.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sample_bbs.h"
#include "tests/support/telnet_client.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

using namespace std::chrono_literals;

// Accepts on loopback and runs the wrapper for each connection with the
// connection as its standard input and output; remembers every child.
class ServiceListener {
 public:
  ServiceListener(std::string board, int nodes) : board_(std::move(board)), nodes_(nodes) {
    loop_ = std::thread([this] { serve(); });
  }
  ~ServiceListener() {
    stop_ = true;
    loop_.join();
    // Every call has ended by now; one that has not is this test's own
    // child, ended by its PID.
    std::lock_guard lock(mutex_);
    for (pid_t pid : children_) {
      const auto deadline = std::chrono::steady_clock::now() + 10s;
      int status = 0;
      while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ADD_FAILURE() << "a call still running: " << pid;
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
          break;
        }
        std::this_thread::sleep_for(20ms);
      }
    }
  }
  // A caller's connection to the service.
  int connect_caller() const {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(listener_.port()));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "connect";
    return fd;
  }

 private:
  void serve() {
    while (!stop_) {
      const int conn = listener_.accept_one(false, 50);
      if (conn < 0) continue;
      const std::string script = std::string(WN_SOURCE_DIR) + "/examples/telnet-node.sh";
      const std::string path = std::string(WN_BUILD_DIR) + ":" + std::getenv("PATH");
      const std::string err = board_ + "/service.err";
      const pid_t pid = fork();
      if (pid == 0) {
        dup2(conn, 0);
        dup2(conn, 1);
        FILE* e = std::fopen(err.c_str(), "a");
        if (e) dup2(fileno(e), 2);
        setenv("BBS_DIR", board_.c_str(), 1);
        setenv("NODES", std::to_string(nodes_).c_str(), 1);
        setenv("PATH", path.c_str(), 1);
        execl("/bin/sh", "sh", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      close(conn);
      std::lock_guard lock(mutex_);
      children_.push_back(pid);
    }
  }

  std::string board_;
  int nodes_;
  Listener listener_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<pid_t> children_;
  std::thread loop_;
};

// A board of three nodes set up as README's "A board with several nodes"
// says: the door's directory from the sample maker, WALLNOTE.CNF written by
// wallset from scripted answers (the wall only).
TEST(TelnetService, ThreeCallersAtOnceEachOnANodeOfTheirOwnThenOneAfterAnother) {
  SampleBbs board({"--dropfile", "door32", "--screens", "off"});
  const std::string setup = "cd '" + board.door_dir() + "' && printf '%s\\n' n WALLNOTE.CNF " +
                            "'Node BBS' 0 0 n 1 y 16 0 n n n away home n n | '" +
                            std::string(WN_BUILD_DIR) + "/wallset' > /dev/null";
  ASSERT_EQ(std::system(setup.c_str()), 0);

  ServiceListener service(board.root(), 3);
  std::vector<std::unique_ptr<VirtualCaller>> callers;
  for (int k = 0; k < 3; ++k) {
    callers.push_back(
        std::make_unique<VirtualCaller>(service.connect_caller(), VirtualCaller::Kind::socket));
  }
  // All three in the door at the same moment.
  for (auto& c : callers) {
    const std::string seen = c->read_until("add a Wallnote? ", 30s);
    ASSERT_NE(seen.find("add a Wallnote? "), std::string::npos) << seen;
  }
  // A fourth finds every node taken and is told so.
  {
    VirtualCaller fourth(service.connect_caller(), VirtualCaller::Kind::socket);
    const std::string seen = fourth.read_until("call again later", 30s);
    EXPECT_NE(seen.find("All 3 nodes are busy"), std::string::npos) << seen;
    EXPECT_TRUE(fourth.wait_for_hang_up(30s));
  }
  for (size_t k = 0; k < callers.size(); ++k) {
    VirtualCaller& c = *callers[k];
    c.read_until(": ");
    c.send("y\r");
    c.read_until("-)", 30s);
    c.send("From caller " + std::to_string(k + 1) + "\r");
  }
  for (auto& c : callers) {
    const std::string seen = c->read_until("has been added!", 30s);
    EXPECT_NE(seen.find("has been added!"), std::string::npos) << seen;
    EXPECT_TRUE(c->wait_for_hang_up(30s));
  }
  const std::string wall = board.read("DOOR/WALLNOTE.DAT");
  for (int k = 1; k <= 3; ++k)
    EXPECT_NE(wall.find("From caller " + std::to_string(k) + "\r\n"), std::string::npos) << wall;
  // Each node its own directory, drop file and number.
  const std::string log = board.read("DOOR/WALLNOTE.LOG");
  for (int n = 1; n <= 3; ++n) {
    const std::string drop = board.read("NODE" + std::to_string(n) + "/DOOR32.SYS");
    EXPECT_TRUE(drop.ends_with("\r\n" + std::to_string(n) + "\r\n")) << drop;
    EXPECT_NE(log.find("(" + std::to_string(n) + ") Guest " + std::to_string(n)), std::string::npos)
        << log;
  }

  // The nodes are free again: the service goes on serving.
  VirtualCaller later(service.connect_caller(), VirtualCaller::Kind::socket);
  const std::string seen = later.read_until("add a Wallnote? ", 30s);
  ASSERT_NE(seen.find("add a Wallnote? "), std::string::npos) << seen;
  later.read_until(": ");
  later.send("n\r");
  EXPECT_TRUE(later.wait_for_hang_up(30s));
  EXPECT_EQ(board.read("service.err"), "");
}

}  // namespace
}  // namespace wn::test
