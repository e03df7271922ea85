#pragma once
// A file that other machines change in place (the host's user file) is read
// here through the client's page cache, which a distributed file system may
// keep across opens (GlusterFS's FUSE client does, by default): a record
// another machine changed a moment ago would be read as it was, and the
// door would write the old record back at logoff.

#include <string>

namespace wn::platform {

// Where `path` is on shared storage, drops this machine's cached pages of
// it, so that the next read asks the file system. Nothing on local storage,
// and nothing for a name that is not a regular file.
void drop_cached_pages(const std::string& path);

}  // namespace wn::platform
