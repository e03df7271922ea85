// CONFINFO built from the host's conference names, EXTUSER's header, and
// the host's count of calls from the message base header.

#include <gtest/gtest.h>

#include <functional>

#include "host/conference.h"
#include "host/door_file.h"
#include "host/host_config.h"
#include "host/user_record.h"
#include "tests/host/host_harness.h"
#include "tools/mbf_encode.h"

namespace wn::test {
namespace {

class ConferenceTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    read_pcboard_dat(*d);
  }
  // The door's files gone, so that the door builds them.
  void remove_door_files() {
    bbs.remove("DOOR/CONFINFO");
    bbs.remove("DOOR/EXTUSER");
  }
  // A names file of `count` whole 33-line blocks and `extra` more lines.
  void write_names(int count, int extra = 0) {
    std::string s;
    for (int c = 0; c < count * 33 + extra; ++c) {
      int line = c % 33 + 1, conf = c / 33;
      if (line == 1)
        s += "Conf" + std::to_string(conf) + "\r\n";
      else if (line == 10)
        s += "C:\\MSGS" + std::to_string(conf) + "\r\n";
      else
        s += "-1\r\n";
    }
    bbs.write("PCB/MAIN/CNAMES", s);
  }
  std::vector<ConferenceRecord> records() const {
    std::string all = bbs.read("DOOR/CONFINFO");
    std::vector<ConferenceRecord> out(all.size() / ConferenceRecord::kSize);
    for (size_t i = 0; i < out.size(); ++i)
      std::copy_n(all.begin() + static_cast<std::ptrdiff_t>(i * ConferenceRecord::kSize),
                  ConferenceRecord::kSize, out[i].bytes.begin());
    return out;
  }
};

TEST_F(ConferenceTest, ExistingFileGivesTheHighestConferenceAtOnce) {
  build_confinfo(*d);
  EXPECT_EQ(d->host.highest_conference, 2);
  EXPECT_EQ(d->clock.now().hour, 12);
  EXPECT_EQ(d->clock.now().second, 0);  // no waiting for another node
}

TEST_F(ConferenceTest, FiveConferencesBuildA2365ByteFileAfterTenLooks) {
  remove_door_files();
  write_names(5);
  bbs.set_config_line(107, "  X");
  read_pcboard_dat(*d);

  build_confinfo(*d);

  EXPECT_EQ(bbs.read("DOOR/CONFINFO").size(), 2365u);
  EXPECT_EQ(d->host.highest_conference, 4);
  EXPECT_GE(d->clock.now().second, 10);  // ten looks a second apart
  // A star to the caller for each look; the new file in the caller log,
  // not shown (as the log writes them: tests/terminal/caller_log_test.cpp).
  EXPECT_EQ(d->to_caller, "**********");
  ASSERT_EQ(d->logs.size(), 1u);
  EXPECT_EQ(d->logs[0].text.rfind("New CONFINFO file created by ", 0), 0u) << d->logs[0].text;
  EXPECT_FALSE(d->logs[0].show);

  auto r = records();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].name(), "Conf0");
  EXPECT_EQ(r[3].message_base(), "C:\\MSGS3");
  EXPECT_TRUE(r[3].flag(ConferenceRecord::kFlag2));
  EXPECT_EQ(get_pstring(r[4].bytes, ConferenceRecord::kStamp, ConferenceRecord::kStampCapacity),
            "400 eltkwn360");
  // "  X": conference 2 marked, 0 and 1 not, and every one past the text.
  std::vector<bool> marked;
  for (auto& rec : r) marked.push_back(rec.marked());
  EXPECT_EQ(marked, (std::vector<bool>{false, false, true, true, true}));

  // The new EXTUSER: one record of 90 * 5 + 119 bytes, the count first.
  std::string ext = bbs.read("DOOR/EXTUSER");
  ASSERT_EQ(ext.size(), 569u);
  EXPECT_EQ(ext[0], 90);
  EXPECT_EQ(ext[1], 0);
  EXPECT_EQ(get_i16(d->host.user.bytes, UserRecord::kExtUserRecord), 0);
  EXPECT_EQ(d->host.conference.name(), "Conf0");  // read_conference of the caller's conference
}

// EXTUSER's header bounds the conferences written: at most its count + 41.
TEST_F(ConferenceTest, ExtUserHeaderBoundsTheRecordsWritten) {
  struct Case {
    const char* header;  // nullptr: no EXTUSER
    size_t header_size;
    int names;
    size_t records;
  };
  for (Case c : std::vector<Case>{{nullptr, 0, 140, 131},
                                  {"\x5a"
                                   "A",
                                   2, 50, 50},
                                  {"\x02\x00", 2, 50, 43}}) {
    SCOPED_TRACE(c.records);
    remove_door_files();
    if (c.header) bbs.write("DOOR/EXTUSER", std::string(c.header, c.header_size));
    write_names(c.names);
    d->host.ext_conferences = 90;
    d->host.ext_record.clear();
    build_confinfo(*d);
    EXPECT_EQ(records().size(), c.records);
  }
}

TEST_F(ConferenceTest, NamesFileEndingInsideABlockGivesAPartRecord) {
  remove_door_files();
  write_names(2, 12);
  build_confinfo(*d);
  auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].name(), "Conf2");
  EXPECT_EQ(r[2].message_base(), "C:\\MSGS2");
  EXPECT_EQ(r[2].path_field(308), "\x1a");  // block line 25: past the end
}

// The stops as the error record shows them: tests/session/lower_layer_stops_test.cpp.
// A names file no node can build from stops at once, with no wait for
// another node's CONFINFO.
TEST_F(ConferenceTest, FatalStops) {
  struct Case {
    std::function<void(ConferenceTest&)> damage;
    const char* message;
    uint16_t code;       // $5W$
    const char* hint;    // in the stop's hint ("": none asked)
    bool waits = false;  // for another node's CONFINFO first
  };
  std::vector<Case> cases{
      {[](ConferenceTest& t) { t.bbs.write("DOOR/EXTUSER", "Z"); },
       "Error: READ FAILURE, FN=$4$ B=$5W$ N=$6W$ P=$7L$", 2, "", true},
      {[](ConferenceTest& t) { t.bbs.remove("PCB/MAIN/CNAMES"); }, "Error: [$5W$] Can't open: $3$",
       107, ""},
      {[](ConferenceTest& t) { t.bbs.write("PCB/MAIN/CNAMES", ""); },
       "Runtime error: 100 PC=0000:0000", 0, "CNAMES"},
      // An empty CONFINFO (a build that failed long ago) is built again,
      // and so stops on the same names file.
      {[](ConferenceTest& t) {
         t.bbs.write("PCB/MAIN/CNAMES", "");
         t.bbs.write("DOOR/CONFINFO", "");
       },
       "Runtime error: 100 PC=0000:0000", 0, "holds no conference"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.message);
    SetUp();
    remove_door_files();
    c.damage(*this);
    const FatalStop stop = fatal_stop_of([&] { build_confinfo(*d); });
    EXPECT_EQ(stop.message, c.message);
    EXPECT_EQ(stop.params.p5w, c.code);
    EXPECT_NE(d->util.stop_hint.find(c.hint), std::string::npos) << d->util.stop_hint;
    EXPECT_FALSE(bbs.exists("DOOR/CONFINFO"));        // nothing half-built or empty stays
    EXPECT_EQ(d->clock.now().second >= 10, c.waits);  // no wait for what none can build
  }
}

// A CONFINFO of no bytes is one another node has only begun: looked at
// again until it holds records, never taken as no conference at all.
TEST_F(ConferenceTest, AnEmptyConfinfoIsWaitedForThenBuilt) {
  write_names(2);
  bbs.write("DOOR/CONFINFO", "");
  build_confinfo(*d);
  EXPECT_EQ(d->host.highest_conference, 1);
  EXPECT_EQ(records().size(), 2u);
  EXPECT_GE(d->clock.now().second, 10);
}

TEST_F(ConferenceTest, ReadConferenceTakesRecordNAndStopsPastTheEnd) {
  read_conference(*d, 1);
  EXPECT_EQ(d->host.conference.name(), "Programs");
  const FatalStop stop = fatal_stop_of([&] { read_conference(*d, 5); });
  EXPECT_EQ(stop.message, "Error: ATTEMPTED READ BEYOND EOF, FN=$4$ N=$5W$ EOF=$6W$");
  EXPECT_EQ(stop.params.p5w, 5);
}

TEST_F(ConferenceTest, TotalCallsFromTheMessageBaseHeader) {
  EXPECT_EQ(total_calls(*d), -1);  // no message base known yet

  d->host.message_base = bbs.path("PCB/MAIN/MSGS");
  EXPECT_EQ(total_calls(*d), 12345);

  struct Case {
    double value;
    int32_t calls;
  };
  for (Case c :
       std::vector<Case>{{-7.5, -7}, {3e9, 0}, {-3e9, 0}, {0, 0}, {2147483520.0, 2147483520}}) {
    std::string header(128, '\0');
    auto m = tools::mbf_single(c.value);
    std::copy(m.begin(), m.end(), header.begin() + 12);
    bbs.write("PCB/MAIN/MSGS", header);
    EXPECT_EQ(total_calls(*d), c.calls) << c.value;
  }

  bbs.write("PCB/MAIN/MSGS", std::string(100, '\0'));
  const FatalStop stop = fatal_stop_of([&] { total_calls(*d); });
  EXPECT_EQ(stop.message, "Error: READ FAILURE, FN=$4$ B=$5W$ N=$6W$ P=$7L$");
  EXPECT_EQ(stop.params.p5w, 128);
  EXPECT_EQ(stop.params.p6w, 100);
}

}  // namespace
}  // namespace wn::test
