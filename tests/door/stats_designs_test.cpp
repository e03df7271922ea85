// The stat-screen pictures as ANSI text: how the kept rows become lines,
// and what every line of every design must be to pass the output pipeline.

#include <gtest/gtest.h>

#include <string>

#include "common/cp437.h"
#include "door/stat_designs.h"

namespace wn {
namespace {

constexpr Ink kLegend[] = {{'G', 0x70}, {'r', 0x74}};

TEST(AnsiArt, ColoursBlanksAndLineEnds) {
  AnsiArt art(kLegend);
  // Short blank runs on black are spaces, long ones cursor-forward, and
  // trailing ones are dropped; a bright colour cannot be left without a reset.
  EXPECT_EQ(art.line({"ab  c      d    ", "ee  4      4    "}),
            "\x1b[0;1;33mab  \x1b[0;31mc\x1b[6Cd");
  // A cell on grey needs the background only; the line end goes back to black.
  EXPECT_EQ(art.line({"x  y", "rGGr"}), "\x1b[47mx  y\x1b[40m");
  // The colour carries over from line to line; forget() starts afresh.
  EXPECT_EQ(art.line({"z", "4"}), "z");
  art.forget();
  EXPECT_EQ(art.line({"z", "4"}), "\x1b[0;31mz");
  // Box and block characters become code page 437.
  EXPECT_EQ(art.line({"█▀", "44"}), cp437("█▀"));
}

TEST(StatDesigns, EveryLinePassesThePipelineUnchanged) {
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const StatDesign* design = stat_design(n);
    ASSERT_NE(design, nullptr);
    for (const std::string& line : design->artwork) {
      // send_raw keeps 255 characters; "@" and "$" would start codes and macros.
      EXPECT_LE(line.size(), 255u);
      EXPECT_EQ(line.find_first_of("@$"), std::string::npos) << line;
      // No control code but ESC: terminals act on some (or skip them) and
      // the rest of the row shifts.
      for (char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\x1b') << line;
    }
  }
  EXPECT_EQ(stat_design(0), nullptr);
  EXPECT_EQ(stat_design(5), nullptr);
}

TEST(StatDesigns, DesignThreeLabelLines) {
  const auto& art = stat_design(3)->artwork;
  ASSERT_GE(art.size(), 9u);
  // The first label line stands seven lines from the end: labels, a blank, the last art line.
  EXPECT_EQ(art[art.size() - 9], "   \x1b[0mH\x1b[1mandle\x1b[30m" + cp437("·······") +
                                     "\x1b[21C\x1b[0mE\x1b[1mxp. Date\x1b[30m" + cp437("····"));
  EXPECT_EQ(art[art.size() - 2], " ");
}

}  // namespace
}  // namespace wn
