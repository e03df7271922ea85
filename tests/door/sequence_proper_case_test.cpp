// Names and cities from the host's fixed-width fields, as the caller sees them.

#include <gtest/gtest.h>

#include <string>

#include "door/door.h"
#include "door/proper_case.h"
#include "tests/support/memory_line.h"

namespace wn {
namespace {

TEST(ProperCase, FirstLetterOfEachWordKept) {
  struct Case {
    const char* field;
    size_t width;
    bool city;
    const char* shown;
  } cases[] = {
      {"JOHN SMITH-JONES", 25, false, "John Smith-Jones"},
      {"ST. LOUIS, MO", 24, true, "St. Louis, Mo"},
      {"MARY  ANN", 25, false, "Mary"},           // two blanks end the field
      {"", 25, false, " "},                       // all blanks: one blank
      {"ST.LOUIS,MO", 24, true, "St.Louis,Mo"},   // full stop and comma part city words
      {"ST.LOUIS,MO", 25, false, "St.louis,mo"},  // but not names
      {"mCDONALD", 25, false, "mcdonald"},        // a lower-case first letter stays
      {"O'BRIEN 3RD", 25, false, "O'brien 3rd"},
      {"ABCDEFGHIJ", 5, false, "Abcde"},                // the width ends it
      {"@X0FBOB $NAME$", 25, false, "@x0fbob $name$"},  // never a code or macro
      {"A\x1b[2J\aB", 25, false, "A?[2j?b"},            // nor a control character
  };
  for (const Case& c : cases) {
    test::MemoryLine line;
    Door d(line);
    line.attach(d, /*via_bios=*/true);
    d.host.local_connection = false;
    d.host.graphics_on = true;
    std::string field(c.field);
    field.resize(c.width, ' ');
    proper_case(d, field, c.width, c.city ? city_separators : name_separators);
    EXPECT_EQ(line.take_sent(), c.shown) << c.field;
  }
}

}  // namespace
}  // namespace wn
