// An external program run while the caller waits, on a whole host tree: the
// caller's records are saved for it and taken back afterwards, the port is
// let go and taken again, and $DOOR.CMD and $DOOR.RES are read.

#include "console/external.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/process_exit.h"
#include "door/door.h"
#include "platform/environment.h"
#include "serial/serial_port.h"
#include "session/door_start.h"
#include "terminal/output.h"
#include "tests/support/env_setting.h"
#include "tests/support/sample_bbs.h"
#include "tests/support/virtual_caller.h"

namespace wn::test {
namespace {

TEST(ExternalProgram, RecordsSavedForItAndTakenBackThePortAgainAfterwards) {
  SampleBbs bbs({"--drive", "C"});
  VirtualCaller caller;
  EnvSetting drive("DOSDRIVE_C", bbs.root());
  EnvSetting comdev("COMDEV", caller.comdev());
  EnvSetting nosave("NOSAVE", std::nullopt);
  const std::string home = platform::current_directory();
  ASSERT_TRUE(platform::change_directory(bbs.door_dir()));
  {
    std::ofstream(bbs.path("DOOR/PROG.SH"))
        // The door saved the record it holds: the program sees the sysop's note.
        << "grep -c SAVED-BY-DOOR '" << bbs.path("PCB/MAIN/USERS") << "' >'" << bbs.path("SEEN")
        << "'\n"
        // What the program changes, the door takes over.
        << "sed -i 's/SAVED-BY-DOOR/CHANGED-BY-IT/' '" << bbs.path("PCB/MAIN/USERS") << "'\n"
        << "exec >'" << bbs.path("FDS")
        << "'\n"
        // Descriptors beyond the standard three, but the shell's own (its script, its pipes).
        << "for f in $(seq 3 64); do t=$(readlink /proc/$$/fd/$f) && case $t in *PROG.SH|pipe:*) ;; *) echo $t;; esac; done\n"
        << "printf 'NEXT WORDS\\r\\n' >'" << bbs.path("PCB/$DOOR.CMD") << "'\n"
        << "printf 'Program says: C:\\\\WORK\\\\DONE.TXT\\r\\n' >'" << bbs.path("$DOOR.RES")
        << "'\n";
  }
  {
    auto d = std::make_unique<Door>();
    try {
      door_init(*d, {"NONE", bbs.system_dir()});
      door_start(*d, {"NONE", bbs.system_dir()});
    } catch (const ProcessExit& e) {
      std::string screen;
      for (int r = 1; r <= 25; ++r) screen += d->screen.row_trimmed(r) + "\n";
      FAIL() << "start stopped with " << e.code << ": " << screen;
    }
    d->screen.detach();  // never the test's own terminal
    d->keyboard.attach(-1);
    ASSERT_FALSE(d->host.local_connection);
    d->host.user.set_comment1("SAVED-BY-DOOR");
    run_external(*d, {"sh PROG.SH", {}});
    EXPECT_EQ(bbs.read("SEEN"), "1\n");
    EXPECT_EQ(bbs.read("FDS"), "");
    EXPECT_EQ(d->host.user.comment1().substr(0, 13), "CHANGED-BY-IT");
    EXPECT_EQ(d->in.command_buffer, "NEXT WORDS");
    EXPECT_FALSE(bbs.exists("$DOOR.RES"));
    // The port is the door's again: the caller got the result and more.
    send_line(*d, "still here");
    drain_output(*d);
    EXPECT_TRUE(caller.read_until("still here").ends_with("still here")) << caller.transcript();
    EXPECT_NE(caller.transcript().find("Program says: DONE.TXT"), std::string::npos);
    d->line.close();
  }
  platform::change_directory(home);
}

// On a host that leaves only a drop file nothing is saved for the program
// nor read back (there is no host record to write), and the port is the
// door's again afterwards.
TEST(ExternalProgram, ADropFileHostGetsNoRecordsWritten) {
  SampleBbs bbs({"--dropfile", "door32", "--screens", "off"});
  VirtualCaller caller;
  EnvSetting comdev("COMDEV", caller.comdev());
  EnvSetting nosave("NOSAVE", std::nullopt);
  const std::string home = platform::current_directory();
  ASSERT_TRUE(platform::change_directory(bbs.door_dir()));
  std::ofstream(bbs.path("DOOR/PROG.SH")) << "echo ran >'" << bbs.path("RAN") << "'\n";
  {
    auto d = std::make_unique<Door>();
    try {
      door_init(*d, {"WALLNOTE.CNF", bbs.drop_file()});
      door_start(*d, {"WALLNOTE.CNF", bbs.drop_file()});
    } catch (const ProcessExit& e) {
      FAIL() << "start stopped with " << e.code;
    }
    d->screen.detach();
    d->keyboard.attach(-1);
    run_external(*d, {"sh PROG.SH", {}});
    EXPECT_EQ(bbs.read("RAN"), "ran\n");
    for (const char* host_file : {"NODE1/PCBOARD.SYS", "NODE1/USERS", "PCBOARD.SYS", "USERS"})
      EXPECT_FALSE(bbs.exists(host_file)) << host_file;
    send_line(*d, "still here");
    drain_output(*d);
    EXPECT_TRUE(caller.read_until("still here").ends_with("still here")) << caller.transcript();
    d->line.close();
  }
  platform::change_directory(home);
}

}  // namespace
}  // namespace wn::test
