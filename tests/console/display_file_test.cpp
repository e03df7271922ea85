#include "console/display_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/terminal/input_harness.h"

namespace wn::test {
namespace {

class DisplayFileTest : public InputTest {
 protected:
  std::string path(const std::string& name) { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& body) {
    std::ofstream(path(name), std::ios::binary) << body;
  }
};

TEST_F(DisplayFileTest, VariantsAreTriedInOrder) {
  Door& d = door();
  d.host.security = 20;
  d.host.graphics_on = true;
  d.host.caller_language = ".SPA";
  // From the least preferred up: each new file must win over the last.
  const char* order[] = {"PROCHAT",  "020CHAT",  "PROCHAT.SPA",  "020CHAT.SPA",
                         "PROCHATG", "020CHATG", "PROCHATG.SPA", "020CHATG.SPA"};
  for (const char* name : order) {
    write(name, std::string(name) + "\r\n");
    sent();
    display_file(d, path("PROCHAT"), 1);
    EXPECT_NE(sent().find(name), std::string::npos) << name;
  }
}

TEST_F(DisplayFileTest, SecurityFormNeedsALongEnoughNameWithoutDigit) {
  Door& d = door();
  d.host.security = 5;
  write("005X", "secure\r\n");
  write("ABCX", "plain\r\n");
  display_file(d, path("ABCX"), 1);
  EXPECT_NE(sent().find("secure"), std::string::npos);
  write("AB1X", "digit\r\n");
  write("0051X", "never\r\n");
  display_file(d, path("AB1X"), 1);
  EXPECT_NE(sent().find("digit"), std::string::npos);
  write("ABC", "short\r\n");
  write("005", "never\r\n");
  display_file(d, path("ABC"), 1);
  EXPECT_NE(sent().find("short"), std::string::npos);
}

TEST_F(DisplayFileTest, LinesCtrlZNoMacrosAndLongLines) {
  Door& d = door();
  write("SHOW",
        "one\r\n$NOMACS$\r\n@USER@\r\nlast"
        "\x1A"
        "hidden\r\n");
  display_file(d, path("SHOW"), 1);
  std::string out = sent();
  EXPECT_NE(out.find("one\r\n"), std::string::npos);
  EXPECT_NE(out.find("@USER@"), std::string::npos);
  EXPECT_EQ(out.find("$NOMACS$"), std::string::npos);
  EXPECT_NE(out.find("last"), std::string::npos);
  EXPECT_EQ(out.find("hidden"), std::string::npos);

  write("LONG", std::string(300, 'x') + "\r\n");
  display_file(d, path("LONG"), 1);
  out = sent();
  EXPECT_NE(out.find(std::string(300, 'x')), std::string::npos);
}

TEST_F(DisplayFileTest, LogoffScreenTurnsLeadingSemicolonIntoBlank) {
  write("BYE", ";comment\r\n");
  display_file(door(), path("BYE"), 2);
  EXPECT_NE(sent().find(" comment"), std::string::npos);
}

TEST_F(DisplayFileTest, HelpTopicMatchesTypedLengthAndUnknownTopicShowsAll) {
  Door& d = door();
  write("HELP", "general\r\n:DOWNLOAD\r\nabout downloads\r\n:UPLOAD\r\nabout uploads\r\n");
  d.in.command_buffer = "DOW";
  display_file(d, path("HELP"), 4);
  std::string out = sent();
  EXPECT_NE(out.find("about downloads"), std::string::npos);
  EXPECT_EQ(out.find("general"), std::string::npos);

  d.in.command_buffer = "ZZZ";
  display_file(d, path("HELP"), 4);
  out = sent();
  EXPECT_NE(out.find("Sorry, help topic not available."), std::string::npos);
  EXPECT_NE(out.find("general"), std::string::npos);
}

TEST_F(DisplayFileTest, HelpAsksForTopicsAndSubtopicsAndPausesAtDoubleTilde) {
  Door& d = door();
  d.host.no_pause = true;
  write("HELP",
        "general\r\n~\r\n"
        ":FILES\r\nabout files\r\n~\r\n"
        ":FILES NEW\r\nabout new files\r\n~~\r\n"
        ":MAIL\r\nabout mail\r\n");
  // General text, topic "files", subtopic "new", the pause, then the top
  // again, where an empty answer ends it.
  type("files\rnew\r\r\r");
  display_file(d, path("HELP"), 4);
  const std::string out = sent();
  const size_t topic = out.find("Topic:");
  const size_t files = out.find("about files");
  const size_t sub = out.find("[FILES] Subtopic:");
  const size_t fresh = out.find("about new files");
  const size_t pause = out.find("Press (Enter) to continue:");
  ASSERT_NE(pause, std::string::npos) << out;
  EXPECT_TRUE(topic < files && files < sub && sub < fresh && fresh < pause) << out;
  EXPECT_NE(out.find("general", pause), std::string::npos);  // back to the top
  EXPECT_EQ(out.find("about mail"), std::string::npos);
  EXPECT_EQ(out.find(":FILES"), std::string::npos);  // topic lines are not shown
}

// After the pause of "~~" and after an empty topic answer the help goes on
// on a line of its own: the next line never starts where the erased prompt
// was.
TEST_F(DisplayFileTest, HelpStartsANewLineAfterItsPauseAndAfterAnEmptyAnswer) {
  Door& d = door();
  d.host.no_pause = true;
  write("HELP", "general\r\n~\r\n:A\r\nabout a\r\n~~\r\n");
  // Topic "a", the pause, then the top again, where no topic ends it.
  type("a\r\r\r");
  display_file(d, path("HELP"), 4);
  const std::string out = sent();
  const size_t pause = out.find("Press (Enter) to continue:");
  ASSERT_NE(pause, std::string::npos) << out;
  const size_t again = out.find("general", pause);
  ASSERT_NE(again, std::string::npos) << out;
  EXPECT_NE(out.substr(pause, again - pause).find("\r\n"), std::string::npos) << out;
  ASSERT_NE(out.find("Topic:", again), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("\r\n\r\n")) << out;
}

// A file begins with the paging check: after a full page the caller is
// asked More before its first line, and may stop it there (also a file of
// one line without a line end, which no line's own check would reach).
TEST_F(DisplayFileTest, AFullPageAsksMoreBeforeTheFirstLine) {
  Door& d = door();
  write("SHOW", "first line");
  for (const char* answer : {"\r", "n\r"}) {
    d.out.line_count = 24;  // a page of 23 lines is full
    type(answer);
    display_file(d, path("SHOW"), 1);
    const std::string out = sent();
    const size_t more = out.find("More:");
    ASSERT_NE(more, std::string::npos) << out;
    if (answer[0] == '\r') {
      EXPECT_NE(out.find("first line", more), std::string::npos) << out;
    } else {
      EXPECT_EQ(out.find("first line"), std::string::npos) << out;
    }
  }
}

TEST_F(DisplayFileTest, NothingIsSentOnceTheCallIsEnding) {
  write("BYE", "@X0Fgoodbye\r\n");
  door().host.call_ending = true;
  display_file(door(), path("BYE"), 2);
  display_file(door(), path("BYE"), 1);
  EXPECT_EQ(sent(), "");
}

TEST_F(DisplayFileTest, ResultFileIsShownWithoutDirectoriesAndDeleted) {
  Door& d = door();
  d.host.result_file = path("RESULT");
  write("RESULT", "Sent C:\\PCB\\FILES\\GAME.ZIP and D:/UP/NEW.TXT ok\r\n");
  show_result_file(d);
  const std::string out = sent();
  EXPECT_NE(out.find("\aSent GAME.ZIP and NEW.TXT ok \r\n"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(path("RESULT")));
  show_result_file(d);  // gone: nothing more
  EXPECT_EQ(sent(), "");
}

TEST_F(DisplayFileTest, MissingFileShowsNothing) {
  display_file(door(), path("NOWHERE"), 1);
  display_file(door(), "", 1);
  EXPECT_EQ(sent(), "");
}

}  // namespace
}  // namespace wn::test
