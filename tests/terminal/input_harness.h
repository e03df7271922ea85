#pragma once
// A fresh door for one test of the input layer: an ordinary caller (door
// mode '-') at 12:00:00 on a set clock with an hour left, the caller log
// and the capture file in a scratch directory. Everything the door sends
// is recorded in the capture file, so sent() shows the exact bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "door/door.h"
#include "terminal/capture.h"
#include "tests/support/text_count.h"

namespace wn::test {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() /
           ("wn-input-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
    door_ = line_for_door ? std::make_unique<Door>(*line_for_door) : std::make_unique<Door>();
    Door& d = *door_;
    set_time(12, 0, 0);
    d.host.door_mode = DoorMode::normal;
    d.host.local_connection = true;
    d.host.program_name = "Wallnote";
    d.host.door_file.set_logon_minute(12 * 60);
    d.host.door_file.set_minutes_allowed(60);
    d.host.user.set_page_length(23);
    d.out.line_count = 1;
    d.host.pcb.caller_log = (dir_ / "CALLER.LOG").string();
    std::ofstream(d.host.pcb.caller_log).flush();
    d.host.capture_file = (dir_ / "CAPTURE.OUT").string();
    open_capture(d);
    ASSERT_TRUE(d.capture.on);
  }

  void TearDown() override {
    close_capture(*door_);
    door_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  Door& door() { return *door_; }

  void set_time(int hour, int minute, int second) {
    platform::DosDateTime t;
    t.year = 1992, t.month = 6, t.day = 17, t.weekday = 3;
    t.hour = hour, t.minute = minute, t.second = second;
    door_->clock.set(t);
  }
  int seconds_now() {
    auto t = door_->clock.now();
    return t.hour * 3600 + t.minute * 60 + t.second;
  }

  // Keys typed at the local keyboard, read as the caller's keys.
  void type(std::string_view keys) { door_->keyboard.push_keys(std::string(keys)); }

  // Every byte sent since the previous call.
  std::string sent() {
    close_capture(*door_);
    std::string all = read_file(door_->host.capture_file);
    std::string fresh = all.substr(std::min(seen_, all.size()));
    seen_ = all.size();
    open_capture(*door_);
    return fresh;
  }
  std::string caller_log() { return read_file(door_->host.pcb.caller_log); }

  static std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::path dir_;
  // The line SetUp builds the door on; none: the real line.
  platform::LinePort* line_for_door = nullptr;
  std::unique_ptr<Door> door_;
  size_t seen_ = 0;
};

}  // namespace wn::test
