/*
 * Checks the text reader that lives in d.reader and holds one open file at a time. A test opens a
 * file, takes lines or comma-separated fields from it in order, and closes it to give the buffer
 * back. Past the end, or with no file open, reads return the one-character text "\x1a" instead of
 * failing, so loops must ask at_end or look for that mark.
 */
#include "util/text_reader.h"

#include <gtest/gtest.h>

#include "tests/support/layer_contexts.h"
#include "tests/util/scratch_dir.h"
#include "util/memory_blocks.h"

namespace wn {
namespace {

using test::write_file;

class TextReader : public ::testing::Test {
 protected:
  TextReader() { test::set_test_clock(d.clock); }
  void open(const std::string& bytes) {
    write_file("READ.TXT", bytes);
    openfile(d, "READ.TXT");
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(d.reader.openfile_ok);
  }
  test::ScratchDir dir;
  test::TestUtilContext d;
};

TEST_F(TextReader, LinesAsNumbersAndFlags) {
  open(
      "120\r\n123456789012\r\n  -42\r\n$3F8\r\nabc\r\n99999\r\n"
      "-1\r\n 0\r\nYes\r\nN\r\ny\r\n\r\n");
  EXPECT_EQ(read_int_line(d), 120);
  EXPECT_EQ(read_long_line(d), 123456789);  // only the first 9 characters
  EXPECT_EQ(read_int_line(d), -42);
  EXPECT_EQ(read_int_line(d), 0x3F8);
  EXPECT_EQ(read_int_line(d), 0);  // not a number
  EXPECT_EQ(read_int_line(d), 0);  // beyond 16 bits
  // The lines are -1, 0, Yes, N, y and an empty one. "-1" and "Yes" count as true, but the
  // lower-case "y" does not.
  for (bool want : {true, false, true, false, false, false}) EXPECT_EQ(read_flag_line(d), want);
  // After the last line: the end mark, and false.
  EXPECT_TRUE(at_end(d));
  EXPECT_EQ(read_line(d, 256), "\x1a");
  EXPECT_EQ(read_line(d, 256), "\x1a");
  EXPECT_FALSE(read_flag_line(d));
  closefile(d);
}

TEST_F(TextReader, LineSizeKeepsSizeLessOne) {
  open("abcdefghij\r\nlast");
  // A size of 5 leaves room for four characters. The rest of the line is dropped, so the next read
  // starts at "last".
  EXPECT_EQ(read_line(d, 5), "abcd");
  EXPECT_EQ(read_line(d, 255), "last");
  std::string heap;
  read_string_line(d, heap);
  EXPECT_EQ(heap, "\x1a");
  closefile(d);
}

TEST_F(TextReader, CommentsFollowTheCommentCharacter) {
  open("  37   # the port\r\na;b\r\na;b\r\n# all comment\r\n");
  EXPECT_EQ(read_line_nocomment(d, 255), "37");
  EXPECT_EQ(read_line_nocomment(d, 255), "a;b");
  d.reader.comment_char = ';';
  EXPECT_EQ(read_line_nocomment(d, 255), "a");
  // Set back before the skip, because skip_line strips comments as well and the next line starts
  // with '#'. That is why skipped_line ends up empty.
  d.reader.comment_char = '#';
  skip_line(d);
  EXPECT_EQ(d.reader.skipped_line, "");
  EXPECT_EQ(read_line_nocomment(d, 255), "\x1a");  // the end mark is not stripped
  closefile(d);
}

TEST_F(TextReader, SkipLines) {
  open("1\r\n2\r\n3\r\n4\r\n");
  skip_lines(d, 2);
  // Only the last of the skipped lines is kept.
  EXPECT_EQ(d.reader.skipped_line, "2");
  EXPECT_EQ(read_int_line(d), 3);
  closefile(d);
}

// A field ends at a comma or at the end of its line, and a line that is all comment is passed
// over. The path field is upper-cased and loses its trailing backslash, and the number field reads
// 12 from "12x".
TEST_F(TextReader, Fields) {
  open(
      "ab , cd\r\n"
      "# a comment line\r\n"
      "   c:\\pcb\\gen\\,  12x,toolongfield\r\n"
      "last");
  EXPECT_EQ(read_field(d, 80), "ab ");  // leading blanks skipped, trailing kept
  EXPECT_EQ(read_field(d, 80), "cd");
  EXPECT_EQ(read_path_field(d), "C:\\PCB\\GEN");
  EXPECT_EQ(read_int_field(d), 12);
  EXPECT_EQ(read_field(d, 5), "toold");  // first max-1 characters and the last one
  EXPECT_EQ(read_field(d, 80), "last");
  EXPECT_EQ(read_field(d, 80), "\x1a");
  closefile(d);
}

// A bare line feed ends a field just as a carriage return and line feed do.
TEST_F(TextReader, FieldsOverLinuxLineEnds) {
  open("one\ntwo,three\n");
  EXPECT_EQ(read_field(d, 80), "one");
  EXPECT_EQ(read_field(d, 80), "two");
  EXPECT_EQ(read_field(d, 80), "three");
  EXPECT_EQ(read_field(d, 80), "\x1a");
  closefile(d);
}

TEST_F(TextReader, OpenFailuresAndTheBuffer) {
  // Compared after the failed opens, to show that they keep no buffer.
  const uint32_t free0 = dos_largest_block(d.memory);
  openfile(d, "");
  EXPECT_FALSE(d.reader.openfile_ok);
  openfile(d, "MISSING.DAT");
  EXPECT_FALSE(d.reader.openfile_ok);
  EXPECT_EQ(d.reader.reader_file_name, "MISSING.DAT");
  EXPECT_EQ(dos_largest_block(d.memory), free0);
  EXPECT_TRUE(at_end(d));
  EXPECT_EQ(read_line(d, 255), "\x1a");
  EXPECT_EQ(read_field(d, 10), "\x1a");

  open("x\r\n");
  // An open file costs its 8704-byte buffer and 16 bytes for the control block.
  EXPECT_EQ(dos_largest_block(d.memory), free0 - 8704 - 16);
  closefile(d);
  EXPECT_EQ(dos_largest_block(d.memory), free0);
  closefile(d);  // already closed: nothing
}

TEST_F(TextReader, OpeningOverAnOpenFileIsLoggedAndReplacesIt) {
  write_file("FIRST.TXT", "first\r\n");
  write_file("SECOND.TXT", "second\r\n");
  // Measured before both opens. One closefile must bring the arena back to this figure, which
  // works only if the second open released the first file's buffer.
  const uint32_t free0 = dos_largest_block(d.memory);
  openfile(d, "FIRST.TXT");
  openfile(d, "SECOND.TXT");
  EXPECT_TRUE(d.reader.openfile_ok);
  // Logged, and shown as the log shows a line (tests/terminal/caller_log_test.cpp).
  EXPECT_EQ(
      d.logs,
      (std::vector<test::LogLine>{{"?READBAS: openfile SECOND.TXT during FIRST.TXT!", true}}));
  EXPECT_EQ(read_line(d, 255), "second");
  closefile(d);
  EXPECT_EQ(dos_largest_block(d.memory), free0);
}

TEST_F(TextReader, GarbageAndHugeLinesStayInBounds) {
  std::string junk;
  for (int i = 0; i < 20000; ++i) {
    // 7919 is odd, so the products run through all 256 byte values before they repeat, line ends
    // and zero bytes included.
    const char c = static_cast<char>((i * 7919) % 256);
    junk += c == 26 ? 'x' : c;  // a Ctrl-Z would end the text there
  }
  open(junk + std::string(100000, 'z'));
  int lines = 0;
  // The line limit ends the loop if a read should fail to advance. A line and a field are taken in
  // turn, so both kinds of reading meet the junk and the long run of 'z'.
  while (!at_end(d) && lines < 100000) {
    std::string line = read_line(d, 256);
    ASSERT_LE(line.size(), 255u);
    read_field(d, 10);
    ++lines;
  }
  EXPECT_GT(lines, 0);
  EXPECT_EQ(read_line(d, 256), "\x1a");
  closefile(d);
}

}  // namespace
}  // namespace wn
