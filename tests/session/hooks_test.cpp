// The break keys do nothing; a run-time error ends the door with a
// "Runtime error" record, whether it is a fault signal or an exception
// that escaped. Each case runs in a child process: the hooks are the
// process's.

#include <gtest/gtest.h>

#include <csignal>
#include <new>
#include <regex>
#include <stdexcept>

#include "host/host_config.h"
#include "session/hooks.h"
#include "tests/support/sample_door.h"

namespace wn::test {
namespace {

class HooksTest : public SampleDoorTest {
 protected:
  void SetUp() override {
    SampleDoorTest::SetUp();
    read_pcboard_dat(*d);
    d->host.program_name = "WALLNOTE";
    d->host.caller_full_name = "ALICE ARCHER";
  }
};

// Kept out of the sanitizer's reach, so the processor itself traps.
__attribute__((noinline, no_sanitize("undefined"))) int divide(int a, int b) {
  volatile int x = a, y = b;
  return x / y;
}

TEST_F(HooksTest, BreakKeysDoNothing) {
  EXPECT_EXIT(
      {
        install_hooks(*d);
        std::raise(SIGINT);
        std::raise(SIGQUIT);
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST_F(HooksTest, DivisionByZeroIsRuntimeError200WithTheAddress) {
  EXPECT_EXIT(
      {
        install_hooks(*d);
        divide(1, 0);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(99), "");
  std::string err = door_err();
  EXPECT_TRUE(std::regex_search(
      err,
      std::regex(
          R"(^\d\d-\d\d-\d\d \d\d:\d\d \(1\) ALICE ARCHER in WALLNOTE 3\.44 of 06-17-92\r\n)")))
      << err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      err, m, std::regex(R"(\r\n Runtime error: 200 PC=([0-9A-F]{4}):([0-9A-F]{4})\r\n$)")))
      << err;
  EXPECT_NE(m[1].str() + m[2].str(), "00000000");  // the failing instruction is known
  std::string log = bbs.caller_log();
  ASSERT_EQ(log.size(), 64u) << log;
  EXPECT_EQ(log.substr(0, 28), "      Runtime error: 200 PC=");
  EXPECT_EQ(log.substr(60), "  \r\n");
}

// The main sequence renames the program after the start; a fault after
// that names the new name.
TEST_F(HooksTest, FaultRecordNamesTheProgramAsRenamed) {
  EXPECT_EXIT(
      {
        install_hooks(*d);
        set_program_name(*d, "Wallnote");
        divide(1, 0);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(99), "");
  EXPECT_NE(door_err().find(" ALICE ARCHER in Wallnote 3.44 of 06-17-92\r\n"), std::string::npos)
      << door_err();
}

TEST_F(HooksTest, EscapingExceptionIsTheFatalStopWithItsNumber) {
  EXPECT_EXIT(
      {
        install_hooks(*d);
        try {
          throw std::bad_alloc();
        } catch (...) {
          std::terminate();  // as when nothing catches it
        }
      },
      ::testing::ExitedWithCode(99), "");
  EXPECT_NE(door_err().find("\r\n Runtime error: 203 PC=0000:0000\r\n"), std::string::npos)
      << door_err();
  EXPECT_NE(bbs.caller_log().find("      Runtime error: 203 PC=0000:0000"), std::string::npos);
}

TEST_F(HooksTest, RuntimeErrorTextAndNumbers) {
  EXPECT_EQ(runtime_error_text(200, 0x0001ABCDu), "Runtime error: 200 PC=0001:ABCD");
  EXPECT_EQ(runtime_error_text(2, std::nullopt), "Runtime error: 2 PC=0000:0000");
  struct Case {
    std::exception_ptr e;
    int code;
  };
  for (const Case& c : std::vector<Case>{{std::make_exception_ptr(std::bad_alloc()), 203},
                                         {std::make_exception_ptr(std::invalid_argument("x")), 106},
                                         {std::make_exception_ptr(std::out_of_range("x")), 201},
                                         {std::make_exception_ptr(std::runtime_error("x")), 217},
                                         {std::make_exception_ptr(42), 217}})
    EXPECT_EQ(runtime_error_code(c.e), c.code);
}

}  // namespace
}  // namespace wn::test
