// A drop file's facts as the call uses them: the call's clock runs from the
// minutes the file leaves, and a macro for a fact the file lacks shows
// nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "door/door.h"
#include "host/drop_host.h"
#include "terminal/call_clock.h"
#include "terminal/macros.h"
#include "tests/host/sample_drop_facts.h"

namespace wn {
namespace {

TEST(DropFacts, TheTimeLimitRunsFromTheMinutesLeft) {
  auto d = std::make_unique<Door>();
  d->clock.set({2026, 1, 15, 23, 50, 0, 0, 4});
  take_drop_facts(d->clock, d->host, test::sample_drop_facts(DropKind::door32, CommType::telnet),
                  "");
  EXPECT_EQ(update_time_left(d->clock, d->host.door_file), 45);
  d->clock.set({2026, 1, 16, 0, 20, 0, 0, 5});  // across midnight
  EXPECT_EQ(update_time_left(d->clock, d->host.door_file), 15);
}

TEST(DropFacts, ScreensShowWhatTheFileGivesAndNothingForWhatItDoesNot) {
  auto d = std::make_unique<Door>();
  DropFacts f = test::sample_drop_facts(DropKind::door_sys, CommType::serial);
  f.city = "Lewisville, Tx.";
  f.times_on = 12;
  take_drop_facts(d->clock, d->host, f, "");
  std::string text = "@CITY@|@HOMEPHONE@|$NODE$|@NUMCALLS@|@BOARDNAME@|@NUMTIMESON@|$SYSOP$";
  expand_macros(*d, text);
  EXPECT_EQ(text, "Lewisville, Tx.||7|||12|");
}

}  // namespace
}  // namespace wn
