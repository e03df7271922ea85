// Any DOS name through the resolver, over a small board tree on drive C:
// with the current directory inside it: every call ends, and a name that
// resolves lands inside the drive (a relative one below the current
// directory, or under the drive's root), however it climbs or is spelt.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

#include "platform/dos_path.h"

namespace {

namespace fs = std::filesystem;

// Made once: C: is the tree, the current directory C:\PCB\MAIN. The path
// is never destroyed, so the tree can still be removed at exit.
const std::string* make_drive() {
  std::string templ = (fs::temp_directory_path() / "dos-path-fuzz-XXXXXX").string();
  if (!mkdtemp(templ.data())) std::abort();
  auto* r = new std::string(fs::canonical(templ).string());
  fs::create_directories(*r + "/PCB/MAIN");
  fs::create_directories(*r + "/PCB/Gen");
  fs::create_directories(*r + "/DOOR");
  for (const char* f : {"/PCB/MAIN/USERS", "/PCB/Gen/BLT15", "/DOOR/WALLNOTE.DAT"})
    if (FILE* file = fopen((*r + f).c_str(), "w")) fclose(file);
  setenv("DOSDRIVE_C", r->c_str(), 1);
  if (chdir((*r + "/PCB/MAIN").c_str()) != 0) std::abort();
  return r;
}

const std::string& drive_root() {
  static const std::string* root = [] {
    const std::string* r = make_drive();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(drive_root(), ec);
    });
    return r;
  }();
  return *root;
}

bool inside(const std::string& root, const std::string& path) {
  return path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = drive_root();
  std::string_view name(reinterpret_cast<const char*>(data), size);
  wn::platform::ResolvedPath r = wn::platform::resolve_dos_path(name);
  if (r.error != 0) {
    if (!r.path.empty()) std::abort();
    return 0;
  }
  // Relative names without a climb stay below the current directory.
  if (r.path.rfind("./", 0) == 0 || r.path == ".") {
    const std::string tail = r.path + "/";
    if (tail.find("/../") != std::string::npos) std::abort();
    return 0;
  }
  if (!inside(root, r.path)) std::abort();
  return 0;
}
