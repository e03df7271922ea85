#pragma once
// A fresh door for one test of the caller list, the stat screens, the
// new-user list and the node panel: a remote caller with ANSI graphics on
// an in-memory line, the local screen showing the output in its
// 23-row window, a message base that counts the host's calls, all in a
// scratch directory that is the current directory.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "common/cp437.h"
#include "common/process_exit.h"
#include "door/caller_list_state.h"
#include "door/door.h"
#include "serial/serial_port.h"
#include "tests/support/memory_line.h"
#include "tests/support/text_count.h"
#include "util/mbf.h"

namespace wn::test {

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    std::string templ = (fs::temp_directory_path() / "wn-screens-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = fs::canonical(templ);
    previous_ = fs::current_path();
    fs::current_path(dir_);

    door_ = std::make_unique<Door>(line_);
    Door& d = *door_;
    platform::DosDateTime t;
    t.year = 1992, t.month = 10, t.day = 5, t.hour = 21, t.minute = 30, t.weekday = 1;
    d.clock.set(t);
    d.host.door_mode = DoorMode::normal;
    d.host.program_name = "Wallnote";
    d.host.local_connection = false;
    d.host.graphics_on = true;
    d.host.connect_text = "14400";
    d.host.security = 20;
    d.host.pcboard_read = true;
    DoorFile& f = d.host.door_file;
    std::fill(f.primary.begin(), f.primary.end(), uint8_t{' '});
    f.set_display(true);
    f.set_caller_alarm(true);
    f.set_page_bell(false);
    f.set_error_corrected(true);
    f.set_graphics('Y');
    f.set_connect_speed("14400");
    f.set_node(3);
    f.set_logon_minute(21 * 60 + 25);
    f.set_minutes_allowed(60);
    f.set_prior_minutes(0);
    f.set_conference_minutes(0);
    f.set_credit_minutes(0);
    f.set_k_allowed(1024);
    f.set_minutes_left(55);
    d.host.user.set_user_name("JOHN Q. PUBLIC");
    d.host.user.set_city("SPRINGFIELD, IL");
    d.host.user.set_page_length(23);
    d.out.line_count = 1;
    d.screen.set_window(1, 23);
    set_total_calls(1000);
    line_.attach(d);
  }

  void TearDown() override {
    door_.reset();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  Door& door() { return *door_; }
  MemoryLine& caller() { return line_; }

  // The host's count of calls, as total_calls reads it from the message base.
  void set_total_calls(int32_t calls) {
    std::string header(128, '\0');
    MbfSingle m = double_to_mbf_single(calls);
    std::copy(m.begin(), m.end(), header.begin() + 12);
    write_file("MSGS", header);
    door_->host.message_base = (dir_ / "MSGS").string();
  }

  // Everything the door has sent the caller since the last call.
  std::string received() {
    drain_output(*door_);
    return line_.take_sent();
  }

  // Runs a routine that is expected to end the door; its exit code.
  template <class F>
  int exit_code_of(F&& routine) {
    try {
      routine();
    } catch (const ProcessExit& e) {
      return e.code;
    }
    return -1;
  }

  // Rows 1..23 of the local screen, trimmed, as UTF-8.
  std::string local_text() const {
    std::string out;
    for (int r = 1; r <= 23; ++r) out += cp437_to_utf8(door_->screen.row_trimmed(r)) + "\n";
    return out;
  }

  static void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f << bytes;
  }
  static std::string read_file(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;

 private:
  std::filesystem::path previous_;
  MemoryLine line_;  // before the door, which is built on it
  std::unique_ptr<Door> door_;
};

// The text a caller without an ANSI terminal would make of the bytes: every
// escape sequence dropped, code page 437 shown as UTF-8.
inline std::string plain(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      while (i < bytes.size() &&
             !((bytes[i] >= 'A' && bytes[i] <= 'Z') || (bytes[i] >= 'a' && bytes[i] <= 'z')))
        ++i;
      continue;
    }
    out += bytes[i];
  }
  return cp437_to_utf8(out);
}

// A caller-list entry for fixtures.
struct Caller {
  int32_t number;
  std::string name;
  std::string city = "NOWHERE";
  std::string speed = "2400 ";
  uint8_t corrected = 0;
  uint8_t node = 1;
};

inline void put_entry(CallerList& list, int k, const Caller& c) {
  CallerEntry e = list.entry(k);
  e.set_call_number(c.number);
  e.set_caller_name(c.name);
  e.set_caller_city(c.city);
  e.set_caller_speed(c.speed);
  e.set_caller_corrected(c.corrected);
  e.set_caller_node(c.node);
}

inline std::string list_bytes(const CallerList& list) {
  return std::string(list.bytes().begin(), list.bytes().end());
}

}  // namespace wn::test
