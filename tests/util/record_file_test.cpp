/*
 * Drives the buffered record reader through open, next and close, and checks the records, the
 * buffer's memory and the file position. The end is reported through d.util.record_file_eof, which
 * the open files share, so it must be looked at right after a call and before the record is used.
 * A partial record at the end of a file is not delivered.
 */
#include "util/record_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/layer_contexts.h"
#include "tests/util/scratch_dir.h"
#include "util/memory_blocks.h"

namespace wn {
namespace {

using test::write_file;

// n records of `size` bytes, record i filled with the byte i, then `stray` bytes.
std::string records(int n, size_t size, size_t stray = 0) {
  std::string out;
  // The fill byte wraps after 255, so record 256 holds zeros again. The tests that compare records
  // cast their count the same way.
  for (int i = 0; i < n; ++i) out += std::string(size, static_cast<char>(i));
  return out + std::string(stray, '\xee');
}

// ScratchDir makes its directory the current one, which is why the tests can use bare names such
// as "USERS".
class RecordFileTest : public ::testing::Test {
 protected:
  RecordFileTest() { test::set_test_clock(d.clock); }
  test::ScratchDir dir;
  test::TestUtilContext d;
};

TEST_F(RecordFileTest, UserFileWithStrayBytesInBuffersOfTen) {
  write_file("USERS", records(25, 400, 100));
  const uint32_t free_before = dos_largest_block(d.memory);
  RecordFile f;
  record_file_open(d, f, "USERS", 10, 400);
  ASSERT_FALSE(d.util.record_file_eof);
  EXPECT_EQ(f.buffer_size, 4000);

  std::vector<uint8_t> rec(400);
  std::vector<int> held_per_fill;
  int count = 0;
  for (;;) {
    // Taken before the call, because a call that starts with next_index at or past records_held
    // has to refill. The count held afterwards is then the size of that fill: 10, 10 and 5 for 25
    // records.
    const uint16_t held_before = f.records_held, next_before = f.next_index;
    record_file_next(d, f, rec);
    if (d.util.record_file_eof) break;
    if (next_before >= held_before) held_per_fill.push_back(f.records_held);
    EXPECT_EQ(rec, std::vector<uint8_t>(400, static_cast<uint8_t>(count))) << count;
    ++count;
    EXPECT_EQ(record_file_position(f), count);
  }
  EXPECT_EQ(count, 25);
  EXPECT_EQ(held_per_fill, (std::vector<int>{10, 10, 5}));
  EXPECT_EQ(rec, std::vector<uint8_t>(400, 24));  // left alone at the end
  record_file_close(d, f);
  EXPECT_EQ(f.buffer, nullptr);
  EXPECT_EQ(dos_largest_block(d.memory), free_before);
}

TEST_F(RecordFileTest, BufferIsCappedAt65024Bytes) {
  write_file("USERS", records(1, 400));
  RecordFile f;
  // 200 records of 400 bytes would need 80000 bytes. 65024 / 400 gives 162 whole records, and 162
  // * 400 = 64800.
  record_file_open(d, f, "USERS", 200, 400, DosAccess::read);
  EXPECT_EQ(f.records_per_buffer, 162);
  EXPECT_EQ(f.buffer_size, 64800);
  record_file_close(d, f);
}

TEST_F(RecordFileTest, EmptyAndMissingFiles) {
  write_file("EMPTY", "");
  RecordFile f;
  // An empty file opens normally, and the end shows only on the first read. A missing file sets
  // the flag at open and takes no buffer.
  record_file_open(d, f, "EMPTY", 20, 53);
  EXPECT_FALSE(d.util.record_file_eof);
  uint8_t rec[53];
  record_file_next(d, f, rec);
  EXPECT_TRUE(d.util.record_file_eof);
  record_file_close(d, f);

  const uint32_t free_before = dos_largest_block(d.memory);
  RecordFile missing;
  record_file_open(d, missing, "NOFILE", 20, 53);
  EXPECT_TRUE(d.util.record_file_eof);
  EXPECT_EQ(missing.buffer, nullptr);
  EXPECT_EQ(dos_largest_block(d.memory), free_before);
  record_file_next(d, missing, rec);
  EXPECT_TRUE(d.util.record_file_eof);
  record_file_close(d, missing);  // nothing to do
}

TEST_F(RecordFileTest, LongNameIsCutTo64) {
  RecordFile f;
  // No such file exists, so the name is recorded even when the open fails.
  record_file_open(d, f, std::string(64, 'A') + "BBBBBB", 1, 10);
  EXPECT_EQ(f.name, std::string(64, 'A'));
  EXPECT_EQ(d.util.current_file_name, std::string(64, 'A'));
}

TEST_F(RecordFileTest, CloseLeavesTheFilePositionAtTheNextRecord) {
  // The buffer read all 5 records; close seeks back to the fourth.
  write_file("NODES", records(5, 53));
  RecordFile f;
  record_file_open(d, f, "NODES", 20, 53);
  uint8_t rec[53];
  for (int i = 0; i < 3; ++i) record_file_next(d, f, rec);
  EXPECT_EQ(record_file_position(f), 3);
  record_file_close(d, f);
  // Three records were handed out, so the position is 159, not the 265 bytes that were read ahead.
  EXPECT_EQ(d.util.file_position, 3 * 53);
}

// Records that lie across the boundary of the large reads underneath still
// arrive whole and in order, and the stray tail is still never handed out.
TEST_F(RecordFileTest, RecordsAcrossLargeReadsArriveWhole) {
  struct Case {
    int records;
    uint16_t size, per_buffer;
  };
  // The files hold 100000, 137800 and 80000 bytes of records, plus 7 stray bytes. The record sizes
  // and buffer counts differ so that boundaries fall at different places.
  for (const Case c : {Case{250, 400, 10}, Case{2600, 53, 20}, Case{200, 400, 162}}) {
    write_file("BIG", records(c.records, c.size, 7));
    RecordFile f;
    record_file_open(d, f, "BIG", c.per_buffer, c.size, DosAccess::read);
    std::vector<uint8_t> rec(c.size);
    int count = 0;
    bool whole = true;
    // The end is known only after a read has been tried, so the flag is tested between the read
    // and the use of rec.
    for (record_file_next(d, f, rec); !d.util.record_file_eof; record_file_next(d, f, rec)) {
      // One mismatch keeps this false while the loop runs on, so the record count is still
      // checked.
      whole = whole && rec == std::vector<uint8_t>(c.size, static_cast<uint8_t>(count));
      ++count;
    }
    EXPECT_TRUE(whole) << c.size;
    EXPECT_EQ(count, c.records) << c.size;
    record_file_close(d, f);
  }
}

}  // namespace
}  // namespace wn
