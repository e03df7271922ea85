/*
 * Fills the HostState fields that hold work file names, deriving each from values already in it or
 * from the environment; the user record, configuration and system directory must therefore be
 * loaded first.
 */
#include "host/work_files.h"

#include <optional>
#include <string>

#include "host/host_context.h"
#include "platform/environment.h"
#include "util/numbers.h"
#include "util/paths.h"
#include "util/strings.h"

namespace wn {

void make_file_names(HostState& h) {
  h.file_number_text = word_to_text(h.user.file_number());
  h.scratch_name = h.file_number_text + h.pcb.compressed_ext;
  upper_case(h.scratch_name);
  h.mail_name = h.scratch_name;
  h.result_file = "\\$DOOR.RES";

  if (auto cap = platform::get_env("CAPFILE")) {
    h.capture_file = cap->substr(0, 50);
  } else {
    // With multi_node set and a node_text of "3" this gives DEBUG3.OUT, so nodes with different
    // texts capture to different files.
    h.capture_file = "DEBUG";
    if (h.pcb.multi_node) h.capture_file += h.pcb.node_text;
    h.capture_file += ".OUT";
  }
  upper_case(h.capture_file);
  if (h.capture_file.size() > 50) h.capture_file.resize(50);

  h.command_file = path_join(h.system_dir, "$DOOR.CMD");
}

}  // namespace wn
