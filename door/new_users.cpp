/*
 * Lists the users whose security level equals the configured new-user level, going through the
 * host's user file from front to back. Fields are picked out of each raw record by fixed offsets.
 * The end of the file shows up in d.util.record_file_eof, not as a return value, so the flag has
 * to be tested after each read and before the record is used.
 */
#include "door/new_users.h"

#include <array>
#include <string>

#include "common/byte_fields.h"
#include "common/cp437.h"
#include "door/door.h"
#include "door/proper_case.h"
#include "serial/serial_port.h"
#include "terminal/output.h"
#include "util/record_file.h"

namespace wn {
namespace {

// The fields of a user record this list reads.
constexpr size_t kName = 0;             // 25 characters
constexpr size_t kCity = 25;            // 24 characters
constexpr size_t kSecurityLevel = 107;  // unsigned byte
constexpr size_t kTimesOn = 108;        // signed 16-bit
constexpr size_t kNameWidth = 25;
constexpr size_t kCityWidth = 24;
constexpr uint16_t kRecordSize = 400;
constexpr uint16_t kRecordsPerBuffer = 10;

}  // namespace

void list_new_users(Door& d) {
  static const std::string heading =
      cp437("@X0F───@X03─@X09────@X01─── @X0FNew Users waiting to be validated");
  static const std::string bullet = cp437("∙");
  static const std::string none = cp437("@X08[@X0F√@X08] @X0B * No New Users *       @X08       ");

  // The whole list in large writes, even on the polled path.
  const OutputBatch batch(d);
  display_line(d, heading);
  new_line(d);

  const int16_t level = d.app.config.new_user_security();
  RecordFile file;
  record_file_open(d, file, d.host.pcb.user_file, kRecordsPerBuffer, kRecordSize);
  std::array<uint8_t, kRecordSize> record{};
  // Counts the users shown, not file positions: if only records 3 and 8 match, they appear as 1
  // and 2.
  int number = 1;
  bool listed = false;
  while (!d.util.record_file_eof) {
    record_file_next(d, file, record);
    if (d.util.record_file_eof) break;
    // An exact match, so users below the level are left out. The byte holds 0 to 255; a setting
    // outside that range matches nobody.
    if (record[kSecurityLevel] != level) continue;
    listed = true;
    display_text(d, " @X08[@X0F" + std::to_string(number) + "@X08]@X0D" + bullet);
    ++number;
    proper_case(d, get_text(record, kName, kNameWidth), kNameWidth, name_separators);
    display_text(d, " @X05from ");
    proper_case(d, get_text(record, kCity, kCityWidth), kCityWidth, city_separators);
    display_text(d, " * Times On: " + std::to_string(get_i16(record, kTimesOn)));
    display_text(d, ".");
    new_line(d);
  }
  if (!listed) display_line(d, none);
  record_file_close(d, file);
}

}  // namespace wn
