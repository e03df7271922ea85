/*
 * Checks the conversion between UTF-8 and code page 437, numbers and text stored in byte arrays,
 * and the places of fields in the configuration bytes. Expected bytes and offsets are written out,
 * so a shifted field fails here.
 */
#include "common/cp437.h"

#include <gtest/gtest.h>

#include "common/byte_fields.h"
#include "common/door_config.h"

namespace wn {
namespace {

TEST(Cp437, ScreenTextsBecomeTheirBytes) {
  EXPECT_EQ(cp437("┌─┐"), "\xDA\xC4\xBF");
  EXPECT_EQ(cp437("▄▀█░"), "\xDC\xDF\xDB\xB0");
  EXPECT_EQ(cp437("Sta⌠⌠ » ∙"), "Sta\xF4\xF4 \xAF \xF9");
  EXPECT_EQ(cp437("plain @X0F text"), "plain @X0F text");
  EXPECT_EQ(cp437("€"), "?");  // no code page 437 byte
}

TEST(Cp437, EveryHighByteRoundTrips) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(cp437(cp437_to_utf8(one)), one) << b;
  }
}

TEST(ByteFields, LittleEndianAndPaddedText) {
  std::array<uint8_t, 8> b{};
  put_i16(b, 0, -3);
  // -3 is 0xFFFD in 16 bits, and the low byte comes first.
  EXPECT_EQ(b[0], 0xFD);
  EXPECT_EQ(b[1], 0xFF);
  EXPECT_EQ(get_i16(b, 0), -3);
  put_text(b, 2, 4, "ABCDEF");
  EXPECT_EQ(get_text(b, 2, 4), "ABCD");
  // The shorter text must overwrite what is left of ABCD with blanks.
  put_text(b, 2, 4, "Z");
  EXPECT_EQ(get_text(b, 2, 4), "Z   ");
}

TEST(DoorConfig, FieldsSitAtTheirOffsets) {
  DoorConfig c;
  c.set_wall_size(16);
  c.set_stats_design(5);
  c.set_bbs_name("Board");
  EXPECT_EQ(c.bytes()[265], 16);
  EXPECT_EQ(c.bytes()[1566], 5);
  // The name is stored with its length first: 5 at offset 2, the letters from offset 3.
  EXPECT_EQ(c.bytes()[2], 5);
  EXPECT_EQ(c.bytes()[3], 'B');
  EXPECT_EQ(DoorConfig::kEntryMinutes, 788u);
  EXPECT_EQ(DoorConfig::kAskUnvalidated, 1051u);
  EXPECT_EQ(DoorConfig::kSysopHomeText, 1309u);
}

}  // namespace
}  // namespace wn
