// The host's hang-up signals: noted, never fatal, and waking a wait that is
// blocked without a time limit. Each case runs in a child process: the
// signal handling is the process's.

#include "platform/hangup_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include <pthread.h>

#include "platform/idle.h"

namespace wn::platform {
namespace {

TEST(HangupSignals, NotedNotFatalAndSigpipeIgnored) {
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    EXPECT_EXIT(
        {
          catch_hangup_signals();
          if (hangup_signalled()) std::_Exit(1);
          std::raise(SIGPIPE);
          std::raise(sig);
          const int wake[] = {hangup_wake_fd()};
          if (!wait_readable(wake, 0)) std::_Exit(2);
          if (!hangup_signalled()) std::_Exit(3);
          // Asked once, the descriptor is quiet again, the answer stays.
          if (wait_readable(wake, 0) || !hangup_signalled()) std::_Exit(4);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// A wait in poll with a long time limit ends on the signal, whether it comes
// before the wait begins or while it blocks (the delay only makes the
// second the likely one), and on whichever thread takes it.
TEST(HangupSignals, WakeABlockedWait) {
  EXPECT_EXIT(
      {
        catch_hangup_signals();
        std::thread sender([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          kill(getpid(), SIGTERM);
        });
        const int wake[] = {hangup_wake_fd()};
        const auto start = std::chrono::steady_clock::now();
        wait_readable(wake, 60'000);
        const bool soon = std::chrono::steady_clock::now() - start < std::chrono::seconds(30);
        sender.join();
        std::_Exit(soon && hangup_signalled() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace wn::platform
