#pragma once
// Chat requests from the other nodes of a multi-node system.

namespace wn {
struct ConsoleContext;

// While the caller types: at most once every check interval (host
// configuration line 93), looks for a node that asks this one for a chat.
// The first request found is shown, with a beep and PROREQ; after that the
// watch stops for the rest of the call.
void watch_chat_requests(ConsoleContext& d);

}  // namespace wn
