// Any bytes as a mount table line, as a mount's options and as a GlusterFS
// client's command line: the parse ends, and a network file system's
// problems each name an option to set.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/mount_advice.h"
#include "platform/network_mount.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto e = wn::platform::parse_mountinfo_line(bytes)) {
    if (e->type.empty() || e->type.find(' ') != std::string::npos) std::abort();
    for (const std::string& p : wn::mount_option_problems(e->type, e->options))
      if (p.find("; ") == std::string::npos) std::abort();
  }
  for (const char* type : {"nfs", "cifs"})
    for (const std::string& p : wn::mount_option_problems(type, bytes))
      if (p.find("; ") == std::string::npos) std::abort();
  // The volume's options are always named, whatever the client's words.
  const auto gluster = wn::gluster_client_problems(bytes);
  if (gluster.empty() || gluster.back().find("md-cache-timeout") == std::string::npos) std::abort();
  return 0;
}
