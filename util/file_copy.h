#pragma once
// Copying and moving a host file through the DOS file layer (the logoff's
// bookkeeping); a full disk is logged through the context's log hook.

#include <string>

namespace wn {
struct UtilContext;

void copy_file(UtilContext& d, const std::string& source, const std::string& destination);
void move_file(UtilContext& d, const std::string& source, const std::string& destination);

}  // namespace wn
