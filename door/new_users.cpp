/*
 * Shows the caller a numbered list of the users whose security level equals the configured
 * new-user level. It reads the host's user file from start to end, builds each matching line in a
 * GatheredLine, and says so when nobody matched.
 */
#include "door/new_users.h"

#include <string>

#include "common/cp437.h"
#include "door/door.h"
#include "door/proper_case.h"
#include "host/user_record.h"
#include "serial/serial_port.h"
#include "terminal/output.h"
#include "util/record_file.h"

namespace wn {
namespace {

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

  // The match is exact: with a level of 10, a user at 9 or 11 is passed over.
  const int16_t level = d.app.config.new_user_security();
  RecordFile file;
  record_file_open(d, file, d.host.pcb.user_file, kRecordsPerBuffer, UserRecord::kSize);
  UserRecord record;
  int number = 1;
  bool listed = false;
  GatheredLine line(d);
  std::string piece;
  while (!d.util.record_file_eof) {
    record_file_next(d, file, record.bytes);
    // The end shows only after a read has been tried, so the flag is tested again before the
    // record is used.
    if (d.util.record_file_eof) break;
    if (record.security_level() != level) continue;
    listed = true;
    // Each line's pieces go out as one; the numbered pieces are built in
    // one buffer.
    piece.assign(" @X08[@X0F").append(std::to_string(number)).append("@X08]@X0D").append(bullet);
    line.display(piece);
    ++number;
    // "MARY-ANN SMITH" shows as "Mary-Ann Smith", since a letter after a blank or hyphen keeps its
    // case.
    proper_case(line, record.user_name(), UserRecord::kUserNameWidth, name_separators);
    line.display(" @X05from ");
    proper_case(line, record.city(), UserRecord::kCityWidth, city_separators);
    piece.assign(" * Times On: ").append(std::to_string(record.times_on()));
    line.display(piece);
    line.display(".");
    // new_line writes to the door directly, so the gathered text must be sent first or the line
    // end would come before it.
    line.send();
    new_line(d);
  }
  if (!listed) display_line(d, none);
  record_file_close(d, file);
}

}  // namespace wn
