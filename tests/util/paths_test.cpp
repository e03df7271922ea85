/*
 * Checks how DOS and Linux paths are joined and taken apart, and how file names are matched
 * against wildcard masks. Joining upper-cases its result; taking apart keeps the case as given.
 * Lengths follow DOS limits, so long input is cut rather than refused.
 */
#include "util/paths.h"

#include <gtest/gtest.h>

#include "util/wildcard.h"

namespace wn {
namespace {

TEST(Paths, JoinAddsOneBackslashAndUpperCases) {
  EXPECT_EQ(path_join("C:\\PCB", "users"), "C:\\PCB\\USERS");
  EXPECT_EQ(path_join("c:\\pcb\\", "users"), "C:\\PCB\\USERS");
  // An empty directory still gets the separator, so the result is rooted and not a bare name.
  EXPECT_EQ(path_join("", "users"), "\\USERS");
  // The result is held to 50 characters: 49 letters and the backslash fill it, and the name is
  // lost entirely.
  EXPECT_EQ(path_join(std::string(49, 'D'), "NAME"), std::string(49, 'D') + "\\");
  EXPECT_EQ(path_concat("c:\\pcb\\", "main", "\\users"), "C:\\PCB\\MAIN\\USERS");
}

// The directory loses its last separator but keeps a drive colon. The base name ends at the dot
// and is cut to 8 characters, so "VERYLONGNAME.TXT" gives "VERYLONG". A path that ends in a
// separator has an empty base name.
TEST(Paths, DirectoryAndBaseName) {
  struct Case {
    const char* path;
    const char* directory;
    const char* base;
  } cases[] = {
      {"C:\\PCB\\MAIN\\USERS", "C:\\PCB\\MAIN", "USERS"},
      {"C:\\USERS", "C:", "USERS"},
      {"C:USERS", "C:", "USERS"},
      {"USERS.BAK", "", "USERS"},
      {"\\PCB\\WALLNOTE.CNF", "\\PCB", "WALLNOTE"},
      {"C:\\X\\VERYLONGNAME.TXT", "C:\\X", "VERYLONG"},
      {"C:\\PCB\\", "C:\\PCB", ""},
      {"/srv/door/WALLNOTE.CNF", "/srv/door", "WALLNOTE"},
      {"door/wallnote.cnf", "door", "wallnote"},
      {"C:/PCB\\MAIN/USERS", "C:/PCB\\MAIN", "USERS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_directory(c.path), c.directory) << c.path;
    EXPECT_EQ(path_base_name(c.path), c.base) << c.path;
  }
  // A Linux path longer than a DOS name still yields its own name.
  EXPECT_EQ(path_base_name("/" + std::string(60, 'd') + "/WALLNOTE.CNF"), "WALLNOTE");
}

// Unlike path_base_name, this keeps the extension and the full length. It strips only when the
// text begins with a separator or with a letter and a colon.
TEST(Paths, StripPath) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\PCB\\FILE.TXT", "FILE.TXT"},
      {"C:/pcb/file.txt", "file.txt"},
      {"\\PCB\\FILE", "FILE"},
      {"/pcb/file", "file"},
      {"C:FILE", "FILE"},
      {"AB", "AB"},
      {"pcb/file", "pcb/file"},  // relative: returned as given, slashes kept
      {"1:\\X", "1:\\X"},        // first character below "A"
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_path(c.in), c.out) << c.in;
}

// The mask is compared as written, so callers must pass it in upper case. The name is upper-cased
// and cut to 12 characters first. A mask of "*.*" takes names without a dot too, and "*." takes
// names with no dot among the first nine characters.
TEST(Wildcard, Rules) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"ABC*", "ABC", false},  // a star needs at least one character
      {"ABC*", "ABCD", true},
      {"ABC*", "abcdef", true},
      {"*.*", "ANYTHING.AT", true},
      {"*.*", "NODOT", true},
      {"*.", "README", true},
      {"*.", "FILE.TXT", false},
      {"*.", "LONGNAME1.X", true},  // first dot beyond position 9
      {"*.TXT", "FILE.TXT", true},
      {"*.TXT", "FILE.DOC", false},
      {"A?C", "ABC", true},
      {"A?C", "AC", false},
      {"A?C", "abc", true},   // the name is upper-cased
      {"abc", "ABC", false},  // the mask is not
      {"F*E", "FILE", true},
      {"F*E", "FILES", false},
      {"FILE", "FILE", true},
      {"FILE", "FILES", false},
      {"FILES", "FILE", false},
      {"ABCDEFGH.TXT", "ABCDEFGH.TXTX", true},  // the name is cut to 12
      {"", "", true},
      {"?", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcard_match(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

}  // namespace
}  // namespace wn
