#pragma once
// A sample host tree made by the built make-sample-bbs in a fresh scratch
// directory, removed again at the end of the test, with its records and
// files at hand.
//
//   SampleBbs bbs({"--users", "5", "--caller", "3"});
//   d.host.system_dir = bbs.system_dir();
//   ...
//   EXPECT_EQ(bbs.user(3).minutes_today(), 11);

#include <string>
#include <vector>

#include "common/door_config.h"
#include "host/door_file.h"
#include "host/user_record.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {

class SampleBbs {
 public:
  // Options go to make-sample-bbs as they are (e.g. "--drive", "C"). A tree
  // that cannot be made fails the test.
  explicit SampleBbs(const std::vector<std::string>& options = {});
  ~SampleBbs();
  SampleBbs(const SampleBbs&) = delete;
  SampleBbs& operator=(const SampleBbs&) = delete;

  // The Linux directory of the tree, and a path below it.
  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }
  // The system directory as the door's command line names it.
  const std::string& system_dir() const { return system_dir_; }
  // The drop file of a tree made with --dropfile (empty otherwise).
  const std::string& drop_file() const { return drop_file_; }
  // The door's directory (WALLNOTE.CNF, CONFINFO, display files).
  std::string door_dir() const { return path("DOOR"); }
  // DOSDRIVE_X for a tree made with --drive X; empty otherwise.
  DoorProcess::Env env() const { return env_; }

  std::string read(const std::string& rel) const;
  void write(const std::string& rel, const std::string& bytes) const;
  bool exists(const std::string& rel) const;
  void remove(const std::string& rel) const;

  // The caller log (single node: PCB/MAIN/CALLER).
  std::string caller_log(const std::string& rel = "PCB/MAIN/CALLER") const { return read(rel); }
  // The door's configuration record, DOOR/WALLNOTE.CNF, and it rewritten.
  DoorConfig door_config() const;
  void set_door_config(const DoorConfig& c) const;
  // Record n (from 1) of the user file.
  UserRecord user(int n) const;
  void set_user(int n, const UserRecord& u) const;
  // PCBOARD.SYS as a door-file image (primary then extension), and its size.
  DoorFile door_file() const;
  size_t door_file_size() const;
  // Writes the first `size` bytes of the image as PCBOARD.SYS.
  void set_door_file(const DoorFile& f, size_t size) const;
  // Line n (from 1) of PCBOARD.DAT replaced.
  void set_config_line(int n, const std::string& text) const;

 private:
  std::string root_;
  std::string system_dir_;
  std::string drop_file_;
  DoorProcess::Env env_;
};

// The current directory for the life of the object.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace wn::test
