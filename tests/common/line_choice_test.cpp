// The COMDEV forms and CALLER_CHARSET.

#include <gtest/gtest.h>

#include <string>

#include "common/line_choice.h"

namespace wn {
namespace {

// Parses the settings that choose the caller's line and character set, and checks the messages for
// values that fit no form. Each COMDEV value goes through parse_line_choice, and every field of
// the result is compared, so a form that fills in a field it should leave alone fails too. The
// problem functions return an empty string for a good value.
TEST(LineChoice, ComdevForms) {
  using K = LineChoice::Kind;
  struct Case {
    std::string comdev;
    K kind;
    std::string path;
    // Stays -1 for every form that names no descriptor.
    int fd;
    std::string host, port;
    // "fd:3" and "telnet:7" are both descriptors; this flag tells them apart.
    bool telnet;
  } cases[] = {
      {"", K::device, "/dev/ttyS1", -1, "", "", false},
      {"/dev/ttyUSB0", K::device, "/dev/ttyUSB0", -1, "", "", false},
      {"stdio", K::stdio, "", -1, "", "", false},
      {"fd:3", K::descriptor, "", 3, "", "", false},
      {"telnet:7", K::descriptor, "", 7, "", "", true},
      {"tcp:127.0.0.1:2323", K::connect, "", -1, "127.0.0.1", "2323", false},
      {"tcp:[::1]:23", K::connect, "", -1, "::1", "23", false},
      {"tcp:bbs.example:00023", K::connect, "", -1, "bbs.example", "23", false},
      {"./ttyX", K::device, "./ttyX", -1, "", "", false},
      // Malformed forms, and forms the door does not know, open no line.
      {"telnet:", K::unknown, "", -1, "", "", false},
      {"fd:3x", K::unknown, "", -1, "", "", false},
      {"tcp:127.0.0.1", K::unknown, "", -1, "", "", false},
      {"tcp:127.0.0.1:0", K::unknown, "", -1, "", "", false},
      {"tcp:127.0.0.1:65536", K::unknown, "", -1, "", "", false},
      {"tcp::23", K::unknown, "", -1, "", "", false},
      {"bogus:1", K::unknown, "", -1, "", "", false},
      {"ttyS0", K::unknown, "", -1, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comdev);
    // The 2 shows only in the empty COMDEV, which becomes /dev/ttyS1, one below the number passed.
    // Ports are normalised and limited: 00023 becomes 23, while 0 and 65536 leave the kind
    // unknown.
    LineChoice s = parse_line_choice(c.comdev, 2);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.path, c.path);
    EXPECT_EQ(s.fd, c.fd);
    EXPECT_EQ(s.host, c.host);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.telnet, c.telnet);
  }
  EXPECT_EQ(parse_line_choice("telnet:7", 1).name, "telnet:7");
  // What is wrong names the setting and its forms.
  EXPECT_EQ(line_choice_problem(parse_line_choice("bogus:1", 1)),
            "COMDEV=bogus:1 is not a form of the caller's line; set COMDEV to a device path "
            "(/dev/ttyS0), fd:N, telnet:N, tcp:HOST:PORT or stdio");
  EXPECT_EQ(line_choice_problem(parse_line_choice("fd:3", 1)), "");
}

// Case and surrounding blanks or tabs do not matter, and an empty setting means code page 437.
TEST(LineChoice, CallerCharset) {
  EXPECT_EQ(parse_caller_charset(""), CallerCharset::cp437);
  EXPECT_EQ(parse_caller_charset("cp437"), CallerCharset::cp437);
  EXPECT_EQ(parse_caller_charset("UTF8"), CallerCharset::utf8);
  EXPECT_EQ(parse_caller_charset("utf-8"), CallerCharset::utf8);
  EXPECT_EQ(parse_caller_charset("Auto"), CallerCharset::automatic);
  EXPECT_EQ(parse_caller_charset(" UTF8 "), CallerCharset::utf8);
  EXPECT_EQ(parse_caller_charset("\tauto"), CallerCharset::automatic);
  EXPECT_EQ(parse_caller_charset("latin1"), CallerCharset::cp437);
  // parse_caller_charset hides a bad name behind its cp437 fallback; this call reports it, so
  // "latin1" can be told from a real "cp437".
  EXPECT_FALSE(caller_charset_of("latin1"));
  EXPECT_EQ(caller_charset_problem("utf8"), "");
  EXPECT_EQ(caller_charset_problem("latin1"),
            "CALLER_CHARSET=latin1 is not a character set of the door, so the caller gets code "
            "page 437; set CALLER_CHARSET to cp437, utf8 or auto");
}

}  // namespace
}  // namespace wn
