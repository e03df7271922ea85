// The mount options a board shared over NFS or SMB needs for the door's
// locks and whole-file replacements, as a mount table shows them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "door/mount_advice.h"
#include "platform/network_mount.h"
#include "tests/util/scratch_dir.h"

namespace wn {
namespace {

using platform::shared_file_system;

TEST(NetworkMount, OptionsThatFallShortAreNamed) {
  struct Case {
    const char* type;
    const char* options;
    std::vector<std::string> named;  // the option each problem asks for, in order
  } cases[] = {
      // The defaults of an NFS mount: names and attributes cached.
      {"nfs4", "rw,vers=4.2,hard,proto=tcp,local_lock=none", {"lookupcache=none", "actimeo=0"}},
      {"nfs", "rw,lookupcache=none,acregmin=0,acregmax=0,acdirmin=0,acdirmax=0", {}},
      {"nfs", "rw,lookupcache=none,noac", {}},
      {"nfs", "rw,nolock,lookupcache=none,noac", {"without nolock"}},
      {"nfs", "rw,local_lock=flock,lookupcache=none,noac", {"local_lock=none"}},
      {"nfs",
       "rw,local_lock=posix,lookupcache=pos,noac,nocto",
       {"lookupcache=none", "without nocto"}},
      // SMB: attributes cached a second by default.
      {"cifs", "rw,vers=3.1.1,cache=strict", {"actimeo=0"}},
      {"cifs", "rw,cache=strict,actimeo=0", {}},
      {"smb3", "rw,nobrl,cache=loose,acregmax=0,acdirmax=0", {"without nobrl", "cache=strict"}},
      {"ext4", "rw,relatime", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.options);
    const std::vector<std::string> problems = mount_option_problems(c.type, c.options);
    ASSERT_EQ(problems.size(), c.named.size());
    for (size_t i = 0; i < problems.size(); ++i)
      EXPECT_NE(problems[i].find(c.named[i]), std::string::npos) << problems[i];
  }
}

TEST(NetworkMount, TheLongestMountPointHoldsTheFile) {
  test::ScratchDir dir;
  const std::string table = dir.path() + "/mountinfo";
  std::ofstream(table) << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       << "2 1 0:40 / " << dir.path() << " rw - cifs //fs/bbs rw,actimeo=0\n"
                       << "3 2 0:41 / " << dir.path() << "/my\\040board rw - nfs srv:/b rw,noac\n";
  const MountFinding smb = network_mount_of(dir.path() + "/WALLNOTE.DAT", table);
  EXPECT_EQ(smb.type, "SMB/CIFS");
  EXPECT_EQ(smb.source, "//fs/bbs");
  EXPECT_TRUE(smb.problems.empty());
  const MountFinding nfs = network_mount_of(dir.path() + "/my board/NEW.DAT", table);
  EXPECT_EQ(nfs.type, "NFS");
  EXPECT_EQ(nfs.mount_point, dir.path() + "/my board");
  ASSERT_EQ(nfs.problems.size(), 1u);
  EXPECT_NE(nfs.problems[0].find("lookupcache=none"), std::string::npos);
  EXPECT_EQ(network_mount_of("/etc/passwd", table).type, "");
}

// A GlusterFS client: the cache times on its command line, and what the
// volume must keep that no client can see.
TEST(NetworkMount, AGlusterClientsCacheTimesAreRead) {
  struct Case {
    const char* command_line;
    std::vector<std::string> named;
  } cases[] = {
      {"/usr/sbin/glusterfs\n--process-name\nfuse\n--volfile-server=fs1\n/mnt/bbs",
       {"md-cache-timeout"}},
      {"/usr/sbin/glusterfs\n--attribute-timeout=0\n--entry-timeout=0\n/mnt/bbs",
       {"md-cache-timeout"}},
      {"/usr/sbin/glusterfs\n--entry-timeout=30\n--attribute-timeout\n5\n/mnt/bbs",
       {"entry-timeout=1", "attribute-timeout=1", "md-cache-timeout"}},
      {"", {"could not be read", "md-cache-timeout"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    const std::vector<std::string> problems = gluster_client_problems(c.command_line);
    ASSERT_EQ(problems.size(), c.named.size());
    for (size_t i = 0; i < problems.size(); ++i)
      EXPECT_NE(problems[i].find(c.named[i]), std::string::npos) << problems[i];
  }
}

// FUSE file systems: GlusterFS's locks reach the server; sshfs's stay here,
// which no option mends; another is not known either way.
TEST(NetworkMount, FuseFileSystemsByTheirLocks) {
  test::ScratchDir dir;
  const std::string table = dir.path() + "/mountinfo";
  std::ofstream(table) << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       << "2 1 0:40 / " << dir.path() << "/g rw - fuse.glusterfs fs1:/bbs rw\n"
                       << "3 1 0:41 / " << dir.path() << "/s rw - fuse.sshfs me@fs1:/bbs rw\n"
                       << "4 1 0:42 / " << dir.path() << "/o rw - fuse.other other rw\n";
  const MountFinding gluster = network_mount_of(dir.path() + "/g/WALLNOTE.DAT", table);
  EXPECT_EQ(gluster.type, "GlusterFS");
  EXPECT_TRUE(gluster.faults.empty());
  EXPECT_FALSE(gluster.problems.empty());
  const MountFinding sshfs = network_mount_of(dir.path() + "/s/WALLNOTE.DAT", table);
  EXPECT_EQ(sshfs.type, "FUSE (sshfs)");
  ASSERT_EQ(sshfs.faults.size(), 1u);
  EXPECT_NE(sshfs.faults[0].find("locks stay on this machine"), std::string::npos);
  const MountFinding other = network_mount_of(dir.path() + "/o/WALLNOTE.DAT", table);
  EXPECT_EQ(other.type, "FUSE (other)");
  EXPECT_TRUE(other.faults.empty());
  ASSERT_EQ(other.problems.size(), 1u);
}

// Which mounts are shared storage, by the one function the call and the
// check both ask; a file system that sends locks is named for itself.
TEST(NetworkMount, SharedStorageIsDecidedByTheMountsType) {
  struct Case {
    const char* type;
    const char* source;
    const char* shared;  // the name, "" for storage of this machine alone
  } cases[] = {
      {"ceph", "10.0.0.1:6789:/bbs", "CephFS"},
      {"fuse.ceph-fuse", "ceph-fuse", "CephFS"},
      {"fuse.mfs", "mfsmaster:9421", "MooseFS"},
      {"fuse.glusterfs", "fs1:/bbs", "GlusterFS"},
      {"nfs4", "fs1:/bbs", "NFS"},
      {"smb3", "//fs1/bbs", "SMB/CIFS"},
      {"fuse.sshfs", "me@fs1:/bbs", "FUSE (sshfs)"},
      {"9p", "hostshare", "network file system (9p)"},
      {"fuseblk", "/dev/sdb1", ""},  // a local disk through FUSE
      {"ext4", "/dev/sda1", ""},
      {"tmpfs", "tmpfs", ""},
  };
  test::ScratchDir dir;
  const std::string table = dir.path() + "/mountinfo";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::ofstream(table) << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                         << "2 1 0:40 / " << dir.path() << "/bbs rw - " << c.type << " " << c.source
                         << " rw\n";
    EXPECT_EQ(shared_file_system(dir.path() + "/bbs/DOOR/WALLNOTE.DAT", table), c.shared);
    EXPECT_EQ(network_mount_of(dir.path() + "/bbs/DOOR/WALLNOTE.DAT", table).type, c.shared);
    EXPECT_EQ(shared_file_system(dir.path() + "/elsewhere", table), "");
  }
}

// What the door needs of CephFS it has by itself; of MooseFS it names the
// client's cache times, which no mount table shows.
TEST(NetworkMount, CephAndMooseFindings) {
  test::ScratchDir dir;
  const std::string table = dir.path() + "/mountinfo";
  std::ofstream(table) << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       << "2 1 0:40 / " << dir.path() << "/c rw - ceph 10.0.0.1:/ rw,name=bbs\n"
                       << "3 1 0:41 / " << dir.path() << "/m rw - fuse.mfs mfsmaster:9421 rw\n";
  const MountFinding ceph = network_mount_of(dir.path() + "/c/WALLNOTE.DAT", table);
  EXPECT_TRUE(ceph.problems.empty());
  EXPECT_TRUE(ceph.faults.empty());
  EXPECT_NE(ceph.fits.find("metadata server"), std::string::npos) << ceph.fits;
  const MountFinding moose = network_mount_of(dir.path() + "/m/WALLNOTE.DAT", table);
  EXPECT_TRUE(moose.faults.empty());
  ASSERT_EQ(moose.problems.size(), 1u);
  EXPECT_NE(moose.problems[0].find("mfsattrcacheto"), std::string::npos) << moose.problems[0];
}

}  // namespace
}  // namespace wn
