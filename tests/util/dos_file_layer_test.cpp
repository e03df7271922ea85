#include "util/dos_file_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/layer_contexts.h"
#include "tests/util/scratch_dir.h"
#include "util/text_file.h"

namespace wn {
namespace {

using test::count_of;
using test::fatal_stop_of;
using test::FatalStop;
using test::read_file;
using test::write_file;

class DosFileLayer : public ::testing::Test {
 protected:
  DosFileLayer() {
    setenv("DOSDRIVE_C", dir.path().c_str(), 1);
    // Tests that set RETRY_COUNT do not clear it again, so a value left by an earlier test or by
    // the shell is removed here.
    unsetenv("RETRY_COUNT");
    test::set_test_clock(d.clock);
  }
  ~DosFileLayer() override { unsetenv("DOSDRIVE_C"); }

  // Milliseconds the set clock moved: the reports' pauses.
  int32_t paused_ms() { return msec_since_midnight() - 12 * 3600000; }
  // Time of day in steps of 10 ms. After two 3-second pauses from noon it gives 43206000, and
  // paused_ms takes off the 43200000 of noon to leave 6000.
  int32_t msec_since_midnight() {
    auto t = d.clock.now();
    return t.hour * 3600000 + t.minute * 60000 + t.second * 1000 + t.hundredths * 10;
  }

  // The error reports so far, one a line.
  std::string reports() const {
    std::string out;
    for (const auto& line : d.reports) out += line + "\n";
    return out;
  }

  // Must stand before d: members are destroyed in reverse, so the context goes first, while its
  // directory still exists.
  test::ScratchDir dir;
  test::TestUtilContext d;
};

TEST_F(DosFileLayer, MissingFileIsNotReportedNorRetried) {
  EXPECT_EQ(dos_open(d, "C:\\NOFILE.DAT", DosAccess::read), -1);
  EXPECT_EQ(d.util.last_dos_error, 2);
  EXPECT_EQ(count_of(reports(), "DOS error"), 0u);
  EXPECT_EQ(paused_ms(), 0);
}

// No wait cures a missing directory: one report, no pause.
TEST_F(DosFileLayer, MissingDirectoryIsReportedOnceWithoutAPause) {
  EXPECT_EQ(dos_open(d, "C:\\NODIR\\FILE.DAT", DosAccess::read), -1);
  EXPECT_EQ(d.reports,
            std::vector<std::string>{
                " DOS error [DIR NOT FOUND] on file [C:\\NODIR\\FILE.DAT] during [OPEN]"});
  EXPECT_EQ(paused_ms(), 0);
}

TEST_F(DosFileLayer, UnmappedDriveIsAMissingDirectory) {
  // Clears any mapping the environment may hold, so that Q: is certain to have no directory behind
  // it.
  unsetenv("DOSDRIVE_Q");
  EXPECT_EQ(dos_open(d, "Q:\\FILE.DAT", DosAccess::read), -1);
  EXPECT_EQ(count_of(reports(), "[DIR NOT FOUND]"), 1u);
}

// On Linux access denied is never a region another node holds: the same
// answer comes however long the door waits. Reported once, no pause.
TEST_F(DosFileLayer, AccessDeniedIsNeitherRetriedNorPaused) {
  std::filesystem::create_directory("SUBDIR");  // a directory cannot be opened as a file
  std::filesystem::create_symlink("LOOP", "LOOP");
  // Retries are allowed here on purpose: one wrong retry would move the clock and fail the check
  // for 0 ms below.
  setenv("RETRY_COUNT", "2", 1);
  init_file_layer(d);
  EXPECT_EQ(dos_open(d, "SUBDIR", DosAccess::read_write), -1);
  EXPECT_EQ(dos_open(d, "LOOP", DosAccess::read), -1);
  EXPECT_EQ(reports(),
            " DOS error [ACCESS DENIED] on file [SUBDIR] during [OPEN]\n"
            " DOS error [DIR NOT FOUND] on file [LOOP] during [OPEN]\n");
  EXPECT_EQ(paused_ms(), 0);
}

// A file busy for the moment (a program running from it, ETXTBSY) may be
// free on the next try: retried RETRY_COUNT times, 3 seconds apart.
TEST_F(DosFileLayer, ABusyFileIsRetriedRetryCountTimes) {
  // The link leads to the running test program itself, which Linux refuses to open for writing
  // while it runs. The open therefore fails the same way on each try.
  std::filesystem::create_symlink("/proc/self/exe", "BUSY");
  setenv("RETRY_COUNT", "2", 1);
  init_file_layer(d);
  EXPECT_EQ(d.util.retry_count, 2);
  EXPECT_EQ(dos_open(d, "BUSY", DosAccess::read_write), -1);
  EXPECT_EQ(count_of(reports(), " DOS error [32] on file [BUSY] during [OPEN]"), 2u);
  EXPECT_GE(paused_ms(), 6000);
}

// Find-first sees anything by the name; a file opens only when it is one
// the door may read.
TEST_F(DosFileLayer, ExistingIsNotOpening) {
  // The name a.dat finds A.DAT, so case does not matter. A.* counts as existing because the search
  // takes wildcards, but it names no single file to open.
  write_file("A.DAT", "abc");
  std::filesystem::create_directory("SUBDIR");
  struct Case {
    const char* name;
    bool exists;
    bool opens;
  } cases[] = {
      {"A.DAT", true, true},   {"a.dat", true, true}, {"NONE.DAT", false, false},
      {"SUBDIR", true, false}, {"A.*", true, false},  {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_file_exists(d, c.name), c.exists) << c.name;
    EXPECT_EQ(dos_file_opens(d, c.name), c.opens) << c.name;
  }
}

// Zero, empty, non-numeric and too large values fall back to 5, while -1 is taken as it stands.
// The -1 case must stay last, because the open after the loop relies on the count it leaves
// behind.
TEST_F(DosFileLayer, RetryCountFromTheEnvironment) {
  struct Case {
    const char* value;
    int retries;
  } cases[] = {{"3", 3}, {"0", 5}, {"", 5}, {"many", 5}, {"70000", 5}, {"-1", -1}};
  for (const auto& c : cases) {
    setenv("RETRY_COUNT", c.value, 1);
    init_file_layer(d);
    EXPECT_EQ(d.util.retry_count, c.retries) << c.value;
  }
  // Below 1: opens fail at once.
  write_file("A.DAT", "abc");
  EXPECT_EQ(dos_open(d, "A.DAT", DosAccess::read), -1);
}

// Trailing blanks and a CR are dropped before the lookup. Each call replaces current_file_name,
// even an existence check that finds nothing, whereas the name kept for a handle stays. That name
// is checked only for handles up to 10.
TEST_F(DosFileLayer, NamesAreCutTrimmedAndRememberedByHandle) {
  write_file("USERS", "x");
  const int h = dos_open(d, "users  \r", DosAccess::read);
  ASSERT_NE(h, -1);
  EXPECT_EQ(d.util.current_file_name, "users");
  EXPECT_FALSE(dos_file_exists(d, "OTHER"));
  EXPECT_EQ(d.util.current_file_name, "OTHER");
  if (h <= 10) {
    EXPECT_EQ(handle_file_name(d, h), "users");
  }
  dos_close(d, h);

  EXPECT_EQ(dos_open(d, std::string(300, 'N'), DosAccess::read), -1);
  EXPECT_EQ(d.util.current_file_name.size(), 64u);
  EXPECT_EQ(dos_open(d, "   ", DosAccess::read), -1);
}

TEST_F(DosFileLayer, CreateWriteSeekRead) {
  const int h = dos_create(d, "C:\\NEW.DAT");
  ASSERT_NE(h, -1);
  const uint8_t data[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  dos_write(d, h, data);
  EXPECT_FALSE(d.util.write_failed);
  // 2 * 3 puts the position at byte 6 of 10, so the 8-byte read below comes back short with the 4
  // bytes left. Later, -3 from the end gives 10 - 3 = 7.
  dos_seek_record(d, h, 2, 3, DosSeek::from_start);
  EXPECT_EQ(dos_file_position(d), 6);
  uint8_t buf[8] = {};
  EXPECT_EQ(dos_read(d, h, buf), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "6789");
  dos_seek(d, h, -3, DosSeek::from_end);
  EXPECT_EQ(dos_file_position(d), 7);
  dos_close(d, h);
  EXPECT_EQ(read_file("NEW.DAT"), "0123456789");
  EXPECT_TRUE(dos_file_exists(d, "c:\\new.dat"));
  dos_delete(d, "NEW.DAT");
  EXPECT_FALSE(dos_file_exists(d, "NEW.DAT"));
}

TEST_F(DosFileLayer, FailedWriteIsReportedAndFlagged) {
  write_file("RO.DAT", "x");
  // Opening for read only makes the write fail whatever the file's permissions are, so the test
  // also holds when run as root.
  const int h = dos_open(d, "RO.DAT", DosAccess::read);
  ASSERT_NE(h, -1);
  const uint8_t data[] = {1, 2, 3};
  dos_write(d, h, data);
  EXPECT_TRUE(d.util.write_failed);
  EXPECT_EQ(count_of(reports(), "] on file [RO.DAT] during [WRITE]"), 1u);
  dos_close(d, h);
}

// The position is that of the first Ctrl-Z in the last block, or the file's end if there is none:
// 200 x's and two Ctrl-Zs give 200, not 201.
TEST_F(DosFileLayer, SeekTextEndFindsTheCtrlZOfTheLastBlock) {
  struct Case {
    std::string bytes;
    int32_t position;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"abc\x1a", 3},
      {std::string(200, 'x') + "\x1a\x1a", 200},
      {"\x1a" + std::string(200, 'x'), 201},  // a Ctrl-Z outside the last block does not count
  };
  for (const auto& c : cases) {
    write_file("T.TXT", c.bytes);
    const int h = dos_open(d, "T.TXT", DosAccess::read_write);
    ASSERT_NE(h, -1);
    dos_seek_text_end(d, h);
    EXPECT_EQ(dos_file_position(d), c.position) << c.bytes.size();
    dos_close(d, h);
  }
}

// The stops below show in the error record as the session writes it, their
// parameters filled in (tests/session/lower_layer_stops_test.cpp).
TEST_F(DosFileLayer, RecordReadBeyondTheEndStops) {
  write_file("REC.DAT", std::string(30, 'r'));  // 3 records of 10
  uint8_t rec[10];
  const FatalStop stop = fatal_stop_of([&] { read_record_at(d, "REC.DAT", 5, rec); });
  EXPECT_EQ(stop.message, "Error: ATTEMPTED READ BEYOND EOF, FN=$4$ N=$5W$ EOF=$6W$");
  EXPECT_EQ(stop.params.p4, "REC.DAT");
  EXPECT_EQ(stop.params.p5w, 5);
  EXPECT_EQ(stop.params.p6w, 3);
}

// Index 3 equals the record count, 30 / 10, and so passes the bounds check that stops index 5. The
// read itself then fails: 10 bytes wanted, 0 read, at position 3 * 10 = 30.
TEST_F(DosFileLayer, RecordReadAtTheEndIsAReadFailure) {
  write_file("REC.DAT", std::string(30, 'r'));
  uint8_t rec[10];
  const FatalStop stop = fatal_stop_of([&] { read_record_at(d, "REC.DAT", 3, rec); });
  EXPECT_EQ(stop.message, "Error: READ FAILURE, FN=$4$ B=$5W$ N=$6W$ P=$7L$");
  EXPECT_EQ(stop.params.p4, "REC.DAT");
  EXPECT_EQ(stop.params.p5w, 10);
  EXPECT_EQ(stop.params.p6w, 0);
  EXPECT_EQ(stop.params.p7l, 30);
}

TEST_F(DosFileLayer, RecordReadAndWriteInPlace) {
  write_file("REC.DAT", "aaaaabbbbbccccc");
  uint8_t rec[5];
  read_record_at(d, "REC.DAT", 1, rec);
  EXPECT_EQ(std::string(rec, rec + 5), "bbbbb");
  const uint8_t x[5] = {'x', 'x', 'x', 'x', 'x'};
  write_record_at(d, "REC.DAT", 1, x);
  // Index 3 equals the count of 15 / 5 records, so the file grows to 4. That is the EOF value the
  // refused write to index 6 reports.
  write_record_at(d, "REC.DAT", 3, x);  // one past the end: appended
  EXPECT_EQ(read_file("REC.DAT"), "aaaaaxxxxxcccccxxxxx");
  const FatalStop stop = fatal_stop_of([&] { write_record_at(d, "REC.DAT", 6, x); });
  EXPECT_EQ(stop.message, "Error: ATTEMPTED WRITE BEYOND EOF, FN=$4$ N=$5W$ EOF=$6W$");
  EXPECT_EQ(stop.params.p4, "REC.DAT");
  EXPECT_EQ(stop.params.p5w, 6);
  EXPECT_EQ(stop.params.p6w, 4);
}

TEST_F(DosFileLayer, MissingRecordFileCannotBeOpened) {
  uint8_t rec[4];
  const FatalStop stop = fatal_stop_of([&] { read_record_at(d, "NONE.DAT", 0, rec); });
  EXPECT_EQ(stop.message, "Error: [$5W$] Can't open: $3$");
  EXPECT_EQ(stop.params.p3, "NONE.DAT");
  EXPECT_EQ(stop.params.p5w, 9999);
  EXPECT_EQ(d.local, "\x07\x07\r\n");  // the two bells before the stop
}

// --- text files ---

TEST_F(DosFileLayer, AppendWritesOverATrailingCtrlZ) {
  // The Ctrl-Z is at offset 5, and "two" must start exactly there. Left in place, it would read as
  // the end of the text before the new line.
  write_file("LOG.TXT", "one\r\n\x1a");
  TextFile f;
  assign_text_file(d, f, "LOG.TXT");
  ASSERT_EQ(open_text_append(d, f), 0);
  write_text_line(d, f, "two");
  close_text(d, f);
  EXPECT_EQ(read_file("LOG.TXT"), "one\r\ntwo\r\n");

  write_file("EMPTY.TXT", "");
  assign_text_file(d, f, "EMPTY.TXT");
  ASSERT_EQ(open_text_append(d, f), 0);
  write_text(d, f, "x");
  close_text(d, f);
  EXPECT_EQ(read_file("EMPTY.TXT"), "x");

  assign_text_file(d, f, "NEW.TXT");  // missing: created
  ASSERT_EQ(open_text_append(d, f), 0);
  // 300 is 2 * 128 + 44, so the last 44 bytes do not fill a buffer and must still be in the file
  // after the close.
  write_text(d, f, std::string(300, 'y'));  // crosses the 128-byte buffer twice
  close_text(d, f);
  EXPECT_EQ(read_file("NEW.TXT"), std::string(300, 'y'));
}

TEST_F(DosFileLayer, TextOpenResults) {
  TextFile f;
  assign_text_file(d, f, "MISSING.TXT");
  EXPECT_EQ(open_text_read(d, f), 2);
  EXPECT_EQ(f.mode, TextMode::closed);
  assign_text_file(d, f, "C:\\NODIR\\X.TXT");
  EXPECT_EQ(open_text_write(d, f), 3);
  write_file("Z.TXT", "z");
  // The explicit length 10 carries the zero byte and "junk" into the string; without it the
  // literal would end at the zero.
  assign_text_file(d, f, std::string("Z.TXT\0junk", 10));  // the name ends at a zero byte
  EXPECT_EQ(open_text_read(d, f), 0);
  close_text(d, f);
}

// A Ctrl-Z ends the line before it and is then returned as a line of its own. At the end of the
// file the same "\x1a" comes back on every further read, so callers can use it as their end mark.
TEST_F(DosFileLayer, ReadTextLine) {
  write_file("T.TXT", "AB\r\nC\x1a");
  TextFile f;
  assign_text_file(d, f, "T.TXT");
  ASSERT_EQ(open_text_read(d, f), 0);
  EXPECT_EQ(read_text_line(d, f, 255), "AB");
  EXPECT_EQ(read_text_line(d, f, 255), "C");
  EXPECT_EQ(read_text_line(d, f, 255), "\x1a");
  EXPECT_EQ(read_text_line(d, f, 255), "\x1a");
  close_text(d, f);
}

TEST_F(DosFileLayer, ReadTextLineOverOddInput) {
  // A Ctrl-Z inside the file does not end reading for good: "after" still follows it. That literal
  // is split because \x would otherwise take the "a" as another hex digit. In the third case both
  // CRs before the LF are dropped, while control and high bytes come through.
  struct Case {
    std::string bytes;
    size_t limit;
    std::vector<std::string> lines;
  } cases[] = {
      {"no line end", 255, {"no line end", "\x1a"}},
      {"a\nb\n", 255, {"a", "b", "\x1a"}},
      {"\x01\x02\xff\r\r\n", 255, {"\x01\x02\xff", "\x1a"}},
      {"abcdef\r\n", 4, {"abcd", "ef", "\x1a"}},      // the rest comes next
      {"abcd\r\nef\r\n", 4, {"abcd", "ef", "\x1a"}},  // exactly the limit: no empty line
      {"\x1a"
       "after",
       255,
       {"\x1a", "after", "\x1a"}},
      {"", 255, {"\x1a"}},
  };
  for (const auto& c : cases) {
    write_file("T.TXT", c.bytes);
    TextFile f;
    assign_text_file(d, f, "T.TXT");
    ASSERT_EQ(open_text_read(d, f), 0);
    for (const auto& want : c.lines) EXPECT_EQ(read_text_line(d, f, c.limit), want) << c.bytes;
    close_text(d, f);
  }

  // A 100 000-character line comes out in pieces of the limit, nothing lost.
  write_file("LONG.TXT", std::string(100000, 'q') + "\r\nend\r\n");
  TextFile f;
  assign_text_file(d, f, "LONG.TXT");
  ASSERT_EQ(open_text_read(d, f), 0);
  size_t total = 0;
  std::string line;
  // 100000 is 392 * 255 + 40, so 393 pieces come before "end". The check for q's also ends the
  // loop if "end" never arrives, since the repeated "\x1a" fails it.
  while ((line = read_text_line(d, f, 255)) != "end") {
    ASSERT_LE(line.size(), 255u);
    ASSERT_EQ(line, std::string(line.size(), 'q'));
    total += line.size();
  }
  EXPECT_EQ(total, 100000u);
  close_text(d, f);
}

}  // namespace
}  // namespace wn
