// Macro substitution: the table's values, its scanning order and restarts,
// the cuts, the colour codes and the side effects.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "door/door.h"
#include "terminal/caller_log.h"
#include "terminal/macros.h"
#include "terminal/output.h"
#include "util/mbf.h"

namespace wn {
namespace {

class Macros : public ::testing::Test {
 protected:
  void SetUp() override {
    d = std::make_unique<Door>();
    Door& x = *d;
    x.host.local_connection = true;
    x.host.graphics_on = true;
    x.host.door_file.set_display(false);
    x.host.caller_full_name = "JOHN DOE";
    x.host.caller_first_name = "JOHN";
    x.host.security = 20;
    x.host.current_conference = 3;
    x.host.door_file.set_connect_speed("2400 ");
    x.host.door_file.set_dte_speed("9600 ");
    x.host.door_file.set_minutes_left(45);
    x.host.door_file.set_minutes_allowed(60);
    x.host.door_file.set_k_allowed(32767);
    x.host.user.set_city("DALLAS, TX              ");
    x.host.user.set_home_phone("214-555-0100 ");
    x.host.user.set_times_on(12345);
    x.host.user.set_uploads(7);
    x.host.user.set_last_date_on("921231");
    x.host.user.set_last_time_on("23:59");
    x.host.user.set_total_dl_bytes(double_to_mbf_double(2048.0 * 1024));
    x.host.home_dir = "C:\\DOORS\\WALL";
    x.host.system_dir = "C:\\PCB";
    x.host.highest_conference = 5;
    x.host.ext_record.assign(90 * 5 + 319, 0);
    x.host.ext_record[119 + 5 * 3] = 0x80;  // a member of conference 3 only
    x.clock.set({1994, 3, 5, 14, 7, 0, 0, 6});
  }
  std::string expand(std::string s) {
    expand_macros(*d, s);
    return s;
  }
  std::unique_ptr<Door> d;
};

TEST_F(Macros, ValuesOfTheTable) {
  d->util.params.p5w = 65535;
  d->util.params.p7l = -5;
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"@USER@/$NAME$", "JOHN DOE/JOHN DOE"},
      {"@FIRST@ $FIRST$", "JOHN JOHN"},
      {"[@CITY@]", "[DALLAS, TX]"},
      {"@HOMEPHONE@!", "214-555-0100!"},
      {"@NUMTIMESON@ @UPFILES@", "12,345 7"},
      {"$5W$", "65,535"},
      {"@SECURITY@ $CONFNUM$ $TIME$ @TIMELEFT@ @TIMELIMIT@", "20 3 45 45 60"},
      {"@BPS@ $C$ $B$", "2400 2400 9600"},
      {"@BYTELIMIT@ @BYTESLEFT@", "Unlimited Unlimited"},
      {"@DLBYTES@", "2,048k"},
      {"@LASTDATEON@ @LASTTIMEON@", "12-31-92 23:59"},
      {"@SYSDATE@ @SYSTIME@", "03-05-94 14:07"},
      {"$YES$ $NO$ $LASTMSGNO$", "YES NO 0"},
      {"$PLAY$", "C:\\DOORS\\WALL"},
      {"$@$", "@C:\\PCB\\$DOOR.NAM"},
      {"$DISP-ANSI$", "$DISP-ANSI$"},
      {"@NOSUCH@ 100$ and a@b", "@NOSUCH@ 100$ and a@b"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.text), c.want) << c.text;

  d->host.door_file.set_k_allowed(1500);
  EXPECT_EQ(expand("@BYTELIMIT@"), "1,500k");
}

TEST_F(Macros, HostSettingsStayUntilTheHostConfigurationIsRead) {
  d->host.pcb.sysop_name = "THE SYSOP   ";
  d->host.pcb.board_name = "THE WALL BBS  ";
  d->host.pcb.node_text = "2 ";
  EXPECT_EQ(expand("$SYSOP$ @BOARDNAME@ $NODE$"), "$SYSOP$ @BOARDNAME@ $NODE$");
  d->host.pcboard_read = true;
  EXPECT_EQ(expand("$SYSOP$ @BOARDNAME@ $NODE$"), "THE SYSOP THE WALL BBS 2");
}

TEST_F(Macros, MessageParametersComeLastAndAreNotScanned) {
  d->util.params.p3 = "@CITY@";
  EXPECT_EQ(expand("$3$ has @USER@"), "@CITY@ has JOHN DOE");
  // A caller's words cannot bring in colour codes either, but parameter
  // names after them still count.
  d->util.params.p2 = "@X0Fshout$4$";
  d->util.params.p4 = "!";
  EXPECT_EQ(expand("$2$"), "@X0Fshout!");
}

// A message's parameters stay after it: a later text (a sysop's display
// file) shows them again, and those a message leaves unset keep theirs.
TEST_F(Macros, AMessagesParametersStayForTheNextText) {
  d->util.params.p5w = 7;
  display_text(*d, "($3$)", {.p3 = "FIRST.DAT"});
  EXPECT_EQ(expand("$3$ $5W$"), "FIRST.DAT 7");
  log_line(*d, "$5W$", false, {.p5w = 9});
  EXPECT_EQ(expand("$3$ $5W$"), "FIRST.DAT 9");
}

// What the host's files hold is shown as it is there, like the caller's
// own text: a damaged or hostile drop file's event time cannot clear the
// screen, wait for a key or bring in the caller's name.
TEST_F(Macros, ValuesFromTheHostsFilesAreNeverScannedAgain) {
  d->host.pcboard_read = true;
  d->host.pcb.board_name = "@USER@'S WALL";
  d->host.pcb.sysop_name = "@X1FTHE SYSOP";
  d->host.pcb.event_time = "$SYSOP$ @WAIT@@CLS@";
  d->host.user.set_last_time_on("$NAME");
  d->out.line_count = 5;
  EXPECT_EQ(expand("@BOARDNAME@|$SYSOP$|@EVENT@|@LASTTIMEON@$"),
            "@USER@'S WALL|@X1FTHE SYSOP|$SYSOP$ @WAIT@@CLS@|$NAME$");
  EXPECT_EQ(d->out.line_count, 5);  // no clear or pause took effect
}

// What the caller chose (name, first name, city, phone numbers) is shown as
// typed: never read as a macro, a colour code or a parameter, never joined
// with the text around it into one, its control characters shown as '?'.
TEST_F(Macros, TheCallersOwnTextIsNeverScannedAgain) {
  d->host.caller_full_name = "EVIL @X1F@CLS@ @WAIT@ $DISP-x";
  d->host.caller_first_name = "1F$3$";
  d->host.user.set_city("@USER@\x1b[2J\f\a@BEEP@ TOWN");
  d->host.user.set_home_phone("$NONSTOP$");
  d->util.params.p3 = "three";
  d->out.line_count = 5;
  EXPECT_EQ(expand("$NAME$ of @CITY@ ($3$) @HOMEPHONE@"),
            "EVIL @X1F@CLS@ @WAIT@ $DISP-x of @USER@?[2J??@BEEP@ TOWN (three) $NONSTOP$");
  EXPECT_EQ(d->out.line_count, 5);  // no clear, pause or non-stop took effect
  EXPECT_EQ(expand("@X@FIRST@ $FIRST$"), "@x1F$3$ 1F$3$");
  d->host.caller_full_name = "ME$";
  EXPECT_EQ(expand("$NA@USER@"), "$NAME$");
  // The same for a wallnote's macros, and with the text around it expanded.
  std::string note = "$RED$@USER@ @X0E!";
  expand_caller_macros(*d, note);
  EXPECT_EQ(note, "\x1b[0;1;31mME$ \x1b[0;1;33m!");
  // Nor a digit or the closing character of $IFMEMBER- (without digits of
  // its own it asks for conference 0).
  d->host.caller_full_name = "3$ X";
  EXPECT_EQ(expand("$IFMEMBER-$NAME$ $IFMEMBER-3@USER@"), "NO 3$ X YES3$ X");
}

TEST_F(Macros, ElevenOccurrencesAreAllReplaced) {
  std::string text;
  for (int i = 0; i < 11; ++i) text += "@USER@ ";
  std::string want;
  for (int i = 0; i < 11; ++i) want += "JOHN DOE ";
  EXPECT_EQ(expand(text), want);
}

TEST_F(Macros, MoreThanNineteenDistinctMacrosAreAllExpanded) {
  const std::string text =
      "$YES$ $NO$ $LASTMSGNO$ @USER@ @FIRST@ $FIRST$ $NAME$ @SECURITY@ $CONF$ $TIME$ "
      "@TIMELEFT@ @TIMELIMIT@ @NUMTIMESON@ @UPFILES@ @DLFILES@ @CITY@ $CONFNUM$ @BPS@ "
      "$C$ $B$ @LASTTIMEON@ $PLAY$ @BEEP@$GRAY$";
  EXPECT_EQ(expand(text),
            "YES NO 0 JOHN DOE JOHN JOHN JOHN DOE 20 0 45 45 60 12,345 7 0 DALLAS, TX 3 2400 "
            "2400 9600 23:59 C:\\DOORS\\WALL \x1b[0m");
}

TEST_F(Macros, ValuesAreCutAt128AndTheTextAt255) {
  d->util.params.p2 = std::string(200, 'a');
  EXPECT_EQ(expand("<$2$>"), "<" + std::string(128, 'a') + ">");
  EXPECT_EQ(expand("$2$$2$!"), std::string(255, 'a'));
  EXPECT_EQ(expand(std::string(300, '@')), std::string(255, '@'));
  EXPECT_EQ(expand(std::string(300, '.')), std::string(255, '.'));
}

TEST_F(Macros, IfMember) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"[$IFMEMBER-3$]", "[YES]"},
      {"[$IFMEMBER-2$]", "[NO ]"},
      {"[$IFMEMBER-3x]", "[YES]"},
      {"[$IFMEMBER-03$]", "[YES]"},
      {"[$IFMEMBER-9$]", "[$IFMEMBER-]"},  // beyond the highest conference
      {"[$IFMEMBER-$]", "[NO ]"},          // no digits: conference 0
      {"[$IFMEMBER-3", "[YES"},
      {"$IFMEMBER-2$/$IFMEMBER-3$", "NO /YES"},
      {"$IFMEMBER-9$ $IFMEMBER-3$", "$IFMEMBER- YES"},
      {"$IFMEMBER-99999999999999$", "$IFMEMBER-"},
      {"$IFMEMBER-$IFMEMBER-3$$", "NO IFMEMBER-3$$"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.text), c.want) << c.text;
}

TEST_F(Macros, IfMemberWithoutTheExtendedRecordIsNo) {
  d->host.ext_record.clear();
  EXPECT_EQ(expand("$IFMEMBER-3$"), "NO ");
}

TEST_F(Macros, ColourCodes) {
  struct Case {
    const char* text;
    const char* with_graphics;
    const char* without;
  } cases[] = {
      {"@X0F", "\x1b[0;1m", ""},
      {"@X07", "\x1b[0m", ""},
      {"@X8E", "\x1b[0;1;33;5m", ""},
      {"@X1F", "\x1b[0;1;44m", ""},
      {"@X4E", "\x1b[0;1;33;41m", ""},
      {"a@X1fb", "a@x1fb", "a@x1fb"},
      {"@XZZ", "@xZZ", "@xZZ"},
      {"@X0", "@x0", "@x0"},
      {"@X0F@X0F@X07", "\x1b[0;1m\x1b[0;1m\x1b[0m", ""},
      // An ill-formed code ends the scan; the restart finds the rest.
      {"@XZZ@X0Fa", "@xZZ\x1b[0;1ma", "@xZZa"},
      {"$RED$x$DEFAULT$", "\x1b[0;1;31mx\x1b[0m", "x"},
  };
  for (const Case& c : cases) {
    d->host.graphics_on = true;
    EXPECT_EQ(expand(c.text), c.with_graphics) << c.text;
    d->host.graphics_on = false;
    EXPECT_EQ(expand(c.text), c.without) << c.text;
  }
}

// Texts of nothing but colour codes take a quicker path than the table
// scan; on doors in the same state both give the same text and colour.
TEST_F(Macros, PlainColourCodesGiveWhatTheTableScanGives) {
  const std::string near_full(246, '.');
  const std::string cases[] = {
      "@X0F@X0F@X07",        // a repeated code: every one at its first turn
      "@X0F a @X07 b @X0F",  // the colour is the last code met first
      " @X08[@X0F12@X08]@X0D\xf9",
      std::string(11, ' ') + "@X07@X07@X07@X07@X07@X07@X07@X07@X07@X07@X07",  // eleven of one code
      "@X1F@X2E@X3D@X4C@X5B@X6A@X79@X88@X97@XA6@XB5",                         // eleven codes
      near_full + "@X07",                                                     // fits
      near_full + "@X8E",  // a longer sequence does not
      "@X00a@X0F",
      "a@XFF",
      "@X0Fa$",
      "@X0Fa@",
      "@X0",
      "a@X1fb",
      "@X0F@USER@",
      "@@X07X",
  };
  for (bool graphics : {true, false}) {
    for (const std::string& text : cases) {
      SCOPED_TRACE(text);
      d->host.graphics_on = graphics;
      d->out.current_colour = "before";
      std::string quick = text;
      expand_macros(*d, quick);
      const std::string quick_colour = d->out.current_colour;
      d->out.current_colour = "before";
      std::string by_table = text;
      expand_macros_by_table(*d, by_table);
      EXPECT_EQ(quick, by_table);
      EXPECT_EQ(quick_colour, d->out.current_colour);
    }
  }
  d->host.graphics_on = true;
  expand("@X0F a @X07 b @X0F");
  EXPECT_EQ(d->out.current_colour, "\x1b[0m");
}

TEST_F(Macros, X00RemembersTheLocalColourAndXFFBringsItBack) {
  d->screen.set_attribute(0x1E);
  EXPECT_EQ(expand("@X00"), "");
  d->screen.set_attribute(0x07);
  EXPECT_EQ(expand("@XFF"), "\x1b[0;1;33;44m");
  d->screen.set_attribute(0x8C);  // blinking light red
  EXPECT_EQ(expand("a@X00b"), "ab");
  EXPECT_EQ(expand("@XFF"), "\x1b[0;1;31;5m");
}

TEST_F(Macros, CurrentColourFollowsTheLastCode) {
  expand("@X0E text @X1F");
  EXPECT_EQ(d->out.current_colour, "\x1b[0;1;44m");
}

TEST_F(Macros, ClearScreenResetsTheLineCountWhateverTheTerminal) {
  d->host.graphics_on = false;
  d->out.line_count = 17;
  EXPECT_EQ(expand("@CLS@Hi"), "\x1b[2J\f\r \rHi");
  EXPECT_EQ(d->out.line_count, 1);
}

TEST_F(Macros, LineCountMacrosAreRemovedAndTakeEffect) {
  EXPECT_EQ(expand("$NONSTOP$a$NONSTOP$"), "a");
  EXPECT_EQ(d->out.line_count, -30000);
  d->out.line_count = 5;
  EXPECT_EQ(expand("$CLREOL$x$CLREOL$"), "\x1b[Kx\x1b[K");
  EXPECT_EQ(d->out.line_count, 5);
  // @MORE@ makes the next more_check prompt.
  d->host.user.set_page_length(23);
  EXPECT_EQ(expand("a@MORE@b"), "ab");
  EXPECT_EQ(d->out.line_count, 24);
}

TEST_F(Macros, TraceLinesAreLeftForTheCaptureFile) {
  d->capture.on = true;
  d->host.door_file.set_language("    ");
  EXPECT_EQ(expand("{@USER@}"), "{JOHN DOE}");
  d->host.door_file.set_language("FR  ");
  EXPECT_EQ(expand("{@USER@}"), "{@USER@}");
}

// A caller's text shown to others: its colours and the viewer's own values,
// nothing that acts on the viewer's terminal or tells the board's insides.
TEST_F(Macros, CallerTextKeepsColoursAndOwnValuesButShowsTheRestAsTyped) {
  auto caller_text = [&](std::string s) {
    expand_caller_macros(*d, s);
    return s;
  };
  d->util.params.p3 = "C:\\PCB\\SECRET.DAT";
  d->util.params.p5w = 1234;
  d->host.user.set_page_length(23);
  d->host.result_file = "C:\\PCB\\$DOOR.RES";
  d->host.scratch_name = "C:\\PCB\\SCRATCH";
  d->out.line_count = 5;

  // The same as anywhere else.
  for (const char* same :
       {"@X0Fwhite", "|$RED$red$DEFAULT$", "hi @USER@ from @CITY@", "$FIRST$ $TIME$ min",
        "@TIMELEFT@ left at @SYSTIME@ on @SYSDATE@", "@BPS@ $C$ @SECURITY@"}) {
    std::string want = expand(same);
    EXPECT_NE(want, same);
    EXPECT_EQ(caller_text(same), want) << same;
  }
  // As typed: what acts, what waits for keys, what tells paths or settings.
  for (const char* typed :
       {"@CLS@", "@WAIT@", "@MORE@", "@BEEP@",    "$CLREOL$", "$NONSTOP$",  "$IFMEMBER-3$",
        "$@$",   "$PLAY$", "$R$",    "$SCRATCH$", "$MAIL$",   "$2$",        "$3$",
        "$4$",   "$5W$",   "$N$",    "$B$",       "@EVENT@",  "@NUMCALLS@", "$DISP-x"})
    EXPECT_EQ(caller_text(typed), typed);
  EXPECT_EQ(d->out.line_count, 5);
  EXPECT_EQ(caller_text("@X0E@USER@ @CLS@@WAIT@"), expand("@X0E@USER@ ") + "@CLS@@WAIT@");
}

}  // namespace
}  // namespace wn
