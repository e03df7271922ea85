/*
 * Makes a scratch host tree by running the built make-sample-bbs through a shell, then reads and
 * edits the tree's files for a test. The constructor takes the system directory, drop file and
 * drive settings from the KEY=value lines the tool prints; the destructor deletes the tree. The
 * record accessors load the whole file at each call and keep no copy, so a test sees what the door
 * last wrote, and a change goes back as a rewrite of the whole file. InDirectory changes the
 * current directory of the whole process and later puts it back.
 */
#include "tests/support/sample_bbs.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace wn::test {
namespace fs = std::filesystem;

SampleBbs::SampleBbs(const std::vector<std::string>& options) {
  // Short, so that plain Linux paths fit the door's name fields.
  std::string templ = "/tmp/wnXXXXXX";
  // Replaces the X's in place. On failure root_ stays empty, which keeps the destructor from
  // deleting anything.
  if (!mkdtemp(templ.data())) {
    ADD_FAILURE() << "no scratch directory";
    return;
  }
  // Set before the tool runs, so that a half-made tree is deleted too.
  root_ = templ;
  std::string command = std::string(WN_BUILD_DIR) + "/make-sample-bbs " + root_;
  for (const std::string& o : options) command += " '" + o + "'";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  if (p) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command;
  } else {
    ADD_FAILURE() << "cannot run " << command;
  }
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // The first '=' splits the line, so a value may hold more of them; lines without one are
    // skipped.
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "SYSTEM_DIR")
      system_dir_ = value;
    else if (key == "DROP_FILE")
      drop_file_ = value;
    else if (key.starts_with("DOSDRIVE_"))
      env_.emplace_back(key, value);
  }
  EXPECT_FALSE(system_dir_.empty() && drop_file_.empty()) << command << " said: " << out;
}

SampleBbs::~SampleBbs() {
  std::error_code ec;
  if (!root_.empty()) fs::remove_all(root_, ec);
}

// A file that cannot be opened reads as an empty string; exists() tells a missing file from an
// empty one.
std::string SampleBbs::read(const std::string& rel) const {
  std::ifstream f(path(rel), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void SampleBbs::write(const std::string& rel, const std::string& bytes) const {
  fs::create_directories(fs::path(path(rel)).parent_path());
  std::ofstream f(path(rel), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool SampleBbs::exists(const std::string& rel) const { return fs::exists(path(rel)); }

void SampleBbs::remove(const std::string& rel) const {
  std::error_code ec;
  fs::remove(path(rel), ec);
}

DoorConfig SampleBbs::door_config() const {
  DoorConfig c;
  const std::string bytes = read("DOOR/WALLNOTE.CNF");
  // A file shorter than the record leaves the rest of c as constructed; bytes past the record are
  // ignored.
  std::copy_n(bytes.begin(), std::min(bytes.size(), DoorConfig::kSize), c.bytes().begin());
  return c;
}

void SampleBbs::set_door_config(const DoorConfig& c) const {
  write("DOOR/WALLNOTE.CNF", std::string(c.bytes().begin(), c.bytes().end()));
}

UserRecord SampleBbs::user(int n) const {
  UserRecord u;
  std::string all = read("PCB/MAIN/USERS");
  // Records count from 1: user 3 starts at 2 * kSize.
  size_t at = static_cast<size_t>(n - 1) * UserRecord::kSize;
  if (all.size() < at + UserRecord::kSize) {
    ADD_FAILURE() << "no user record " << n;
    return u;
  }
  std::copy_n(all.begin() + static_cast<std::ptrdiff_t>(at), UserRecord::kSize, u.bytes.begin());
  return u;
}

void SampleBbs::set_user(int n, const UserRecord& u) const {
  std::string all = read("PCB/MAIN/USERS");
  size_t at = static_cast<size_t>(n - 1) * UserRecord::kSize;
  // Writing past the end grows the file, and any records skipped on the way are zero bytes.
  if (all.size() < at + UserRecord::kSize) all.resize(at + UserRecord::kSize, '\0');
  std::copy(u.bytes.begin(), u.bytes.end(), all.begin() + static_cast<std::ptrdiff_t>(at));
  write("PCB/MAIN/USERS", all);
}

DoorFile SampleBbs::door_file() const {
  DoorFile f;
  std::string b = read("PCB/PCBOARD.SYS");
  for (size_t i = 0; i < b.size() && i < DoorFile::kPrimarySize + DoorFile::kExtensionSize; ++i) {
    uint8_t c = static_cast<uint8_t>(b[i]);
    if (i < DoorFile::kPrimarySize)
      f.primary[i] = c;
    else
      f.extension[i - DoorFile::kPrimarySize] = c;
  }
  return f;
}

size_t SampleBbs::door_file_size() const { return read("PCB/PCBOARD.SYS").size(); }

void SampleBbs::set_door_file(const DoorFile& f, size_t size) const {
  std::string b(f.primary.begin(), f.primary.end());
  b.append(f.extension.begin(), f.extension.end());
  // Cuts the image to `size`, or pads it with zeros when `size` exceeds both parts together.
  b.resize(size, '\0');
  write("PCB/PCBOARD.SYS", b);
}

// Rewrites every line with CR LF, whatever ending it had. An n past the last line leaves the text
// as it was.
void SampleBbs::set_config_line(int n, const std::string& text) const {
  std::istringstream in(read("PCB/PCBOARD.DAT"));
  std::string out;
  int i = 1;
  for (std::string line; std::getline(in, line); ++i) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += (i == n ? text : line) + "\r\n";
  }
  write("PCB/PCBOARD.DAT", out);
}

InDirectory::InDirectory(const std::string& dir) : previous_(fs::current_path().string()) {
  fs::current_path(dir);
}

InDirectory::~InDirectory() {
  // The error_code form does not throw on failure, which in a destructor would end the test
  // program.
  std::error_code ec;
  fs::current_path(previous_, ec);
}

}  // namespace wn::test
