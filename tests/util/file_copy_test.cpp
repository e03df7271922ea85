// Moving and copying host files through the DOS file layer.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/support/layer_contexts.h"
#include "tests/util/scratch_dir.h"
#include "util/dos_file_layer.h"
#include "util/file_copy.h"

namespace wn::test {
namespace {

// Paths handed to the file layer are absolute, built by name() from the scratch directory. The
// constructor calls init_file_layer before a test body touches a file. Since dir is declared
// before d, d is destroyed first and the directory goes last.
class FileCopyTest : public ::testing::Test {
 protected:
  FileCopyTest() { init_file_layer(d); }
  std::string name(const std::string& rel) const { return dir.path() + "/" + rel; }
  // The date must be set after the write, because writing would bring it back to the present. At
  // 48 hours old the file fails recent(), so a later pass proves that the move dated it anew.
  void make_old(const std::string& rel, const std::string& bytes) {
    write_file(name(rel), bytes);
    std::filesystem::last_write_time(
        name(rel), std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
  }
  bool recent(const std::string& rel) const {
    auto age =
        std::filesystem::file_time_type::clock::now() - std::filesystem::last_write_time(name(rel));
    return age < std::chrono::hours(1);
  }
  bool exists(const std::string& rel) const { return std::filesystem::exists(name(rel)); }
  std::string read(const std::string& rel) const { return read_file(name(rel)); }

  ScratchDir dir;
  TestUtilContext d;
};

TEST_F(FileCopyTest, MoveRenamesAndDatesTheFileNow) {
  make_old("PCB/A.TXT", "first byte and the rest");
  move_file(d, name("PCB/A.TXT"), name("PCB/B.TXT"));
  EXPECT_FALSE(exists("PCB/A.TXT"));
  EXPECT_EQ(read("PCB/B.TXT"), "first byte and the rest");
  EXPECT_TRUE(recent("PCB/B.TXT"));
}

TEST_F(FileCopyTest, MoveOverAnExistingFileCopiesItWholeThenDeletesTheSource) {
  std::string big(100000, 'x');
  // The marks step by 997 % 26 = 9 letters: 'a' at 0, 'j' at 997, 's' at 1994. A block copied
  // twice, skipped or misplaced therefore shifts the pattern and shows in the comparison.
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  write_file(name("PCB/A.TXT"), big);
  // The old target is twice as long as the source, so a copy that failed to truncate it would
  // leave a tail of 'o' bytes.
  write_file(name("PCB/B.TXT"), std::string(200000, 'o'));
  move_file(d, name("PCB/A.TXT"), name("PCB/B.TXT"));
  EXPECT_FALSE(exists("PCB/A.TXT"));
  EXPECT_EQ(read("PCB/B.TXT"), big);
}

TEST_F(FileCopyTest, NothingHappensWithoutASource) {
  write_file(name("PCB/B.TXT"), "kept");
  copy_file(d, name("PCB/NONE.TXT"), name("PCB/B.TXT"));
  move_file(d, name("PCB/NONE.TXT"), name("PCB/B.TXT"));
  EXPECT_EQ(read("PCB/B.TXT"), "kept");
  // The same call with a source that exists does create its target, which shows that the earlier
  // silence came from the absent file.
  copy_file(d, name("PCB/B.TXT"), name("PCB/C.TXT"));
  EXPECT_EQ(read("PCB/C.TXT"), "kept");
}

}  // namespace
}  // namespace wn::test
