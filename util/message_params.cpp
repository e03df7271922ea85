/*
 * An argument overwrites its slot only when its optional holds a value; a present but empty string
 * still counts and blanks the old text.
 */
#include "util/message_params.h"

namespace wn {

namespace {

void take_text(std::string& slot, const std::optional<std::string>& value) {
  if (value) slot = *value;
}

}  // namespace

void take_message_args(MessageParams& params, const MessageArgs& args) {
  take_text(params.p2, args.p2);
  take_text(params.p3, args.p3);
  take_text(params.p4, args.p4);
  if (args.p5w) params.p5w = *args.p5w;
  if (args.p6w) params.p6w = *args.p6w;
  if (args.p7l) params.p7l = *args.p7l;
}

}  // namespace wn
