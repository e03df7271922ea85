// A drop file's facts as the call's host facts: the caller's line, the
// time account and the facts the file does not give.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/drop_host.h"
#include "tests/host/sample_drop_facts.h"
#include "tests/support/layer_contexts.h"

namespace wn {
namespace {

// Which line the call talks on: COMDEV from the host always, else the file's.
TEST(DropHost, TheCallersLineComesFromComdevElseTheFile) {
  struct Case {
    const char* what;
    DropKind kind;
    CommType comm;
    std::string comdev;
    std::string line_choice;
    int16_t port;
    bool local;
  };
  const std::vector<Case> cases = {
      // The host does the socket's telnet: bytes as they are.
      {"door32 telnet", DropKind::door32, CommType::telnet, "", "fd:5", 1, false},
      {"door32 raw telnet, COMDEV", DropKind::door32, CommType::telnet, "telnet:5", "telnet:5", 1,
       false},
      {"door32 serial", DropKind::door32, CommType::serial, "", "fd:5", 1, false},
      {"door32 local", DropKind::door32, CommType::local, "", "", 0, true},
      {"door32 local, COMDEV", DropKind::door32, CommType::local, "stdio", "stdio", 1, false},
      {"door32 telnet, COMDEV", DropKind::door32, CommType::telnet, "fd:9", "fd:9", 1, false},
      {"door.sys COM2:", DropKind::door_sys, CommType::serial, "", "", 2, false},
      {"door.sys COM0:", DropKind::door_sys, CommType::local, "", "", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = std::make_unique<test::TestHostContext>();
    take_drop_facts(d->clock, d->host, test::sample_drop_facts(c.kind, c.comm), c.comdev);
    EXPECT_EQ(d->host.line_choice, c.line_choice);
    EXPECT_EQ(d->host.port_number, c.port);
    EXPECT_EQ(d->host.local_connection, c.local);
    EXPECT_EQ(d->host.connect_text, c.local ? "Local" : "38400");
  }
}

// The call's clock counts from these (tests/terminal/drop_facts_test.cpp).
TEST(DropHost, TheTimeLimitRunsFromTheMinutesLeft) {
  auto d = std::make_unique<test::TestHostContext>();
  d->clock.set({2026, 1, 15, 23, 50, 0, 0, 4});
  take_drop_facts(d->clock, d->host, test::sample_drop_facts(DropKind::door32, CommType::telnet),
                  "");
  const DoorFile& f = d->host.door_file;
  EXPECT_EQ(f.logon_minute(), 23 * 60 + 50);
  EXPECT_EQ(f.logon_time(), "23:50");
  EXPECT_EQ(f.minutes_allowed(), 45);
  EXPECT_EQ(f.minutes_left(), 45);
  EXPECT_EQ(f.prior_minutes(), 0);
  EXPECT_EQ(f.credit_minutes(), 0);
  EXPECT_EQ(f.conference_minutes(), 0);
  EXPECT_EQ(d->host.security, 300);
  EXPECT_EQ(d->host.user.security_level(), 255);  // the record's byte holds no more
}

TEST(DropHost, FactsTheFileLacksAreMarkedAndTheRestAreNot) {
  auto d = std::make_unique<test::TestHostContext>();
  DropFacts f = test::sample_drop_facts(DropKind::door_sys, CommType::serial);
  f.city = "Lewisville, Tx.";
  f.times_on = 12;
  take_drop_facts(d->clock, d->host, f, "");
  EXPECT_FALSE(d->host.lacks(Fact::city));
  EXPECT_FALSE(d->host.lacks(Fact::times_on));
  EXPECT_TRUE(d->host.lacks(Fact::home_phone));
  EXPECT_TRUE(d->host.lacks(Fact::conference));
  EXPECT_TRUE(d->host.lacks(Fact::call_count));
  EXPECT_TRUE(d->host.from_drop_file());
  // Screens then show nothing for what it lacks: tests/terminal/drop_facts_test.cpp.
}

}  // namespace
}  // namespace wn
