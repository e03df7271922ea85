/*
 * Builds and recognises the dotted names kept beside a file, and turns the lock record into text
 * and back. Builders and exact checks share one shape, a tag plus 16 lowercase hex digits.
 * parse_lock_record uses the same checks to drop a version name that belongs to another file.
 */
#include "platform/own_names.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/path_text.h"

namespace wn::platform {
namespace {

constexpr size_t kNameDigits = 16;

bool is_hex(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ".BASE" + tag + exactly 16 hex digits.
bool is_own_name(std::string_view name, std::string_view base, std::string_view tag) {
  const size_t head = 1 + base.size() + tag.size();
  // The length test comes first: it guarantees name[0] exists and keeps each substr start within
  // the name, since substr throws past the end.
  return name.size() == head + kNameDigits && name[0] == '.' &&
         name.substr(1, base.size()) == base && name.substr(1 + base.size(), tag.size()) == tag &&
         is_hex(name.substr(head));
}

std::string own_name(std::string_view base, std::string_view tag, uint64_t number) {
  char hex[kNameDigits + 1];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, number);
  return "." + std::string(base) + std::string(tag) + hex;
}

}  // namespace

std::string lock_file_of(const std::string& path) {
  return directory_of(path) + "/." + base_of(path) + ".lock";
}

std::string temp_name(std::string_view base, uint64_t number) {
  return own_name(base, ".t", number);
}

std::string version_name(std::string_view base, uint64_t generation) {
  return own_name(base, ".v", generation);
}

bool is_temp_name(std::string_view name, std::string_view base) {
  return is_own_name(name, base, ".t");
}

bool is_version_name(std::string_view name, std::string_view base) {
  return is_own_name(name, base, ".v");
}

// Needs at least 16 characters, as in a name is_version_name accepted; on a shorter one the
// subtraction wraps and substr throws.
uint64_t name_number(std::string_view name) {
  return std::strtoull(std::string(name.substr(name.size() - kNameDigits)).c_str(), nullptr, 16);
}

bool is_any_version_name(std::string_view name, std::string_view base) {
  const size_t head = base.size() + 3;  // ".BASE.v"
  return name.size() > head && name.size() <= head + kNameDigits && name[0] == '.' &&
         name.substr(1, base.size()) == base && name.substr(base.size() + 1, 2) == ".v" &&
         is_hex(name.substr(head));
}

uint64_t fresh_number() {
  static std::mt19937_64 random{std::random_device{}()};
  // The shift leaves 60 bits; setting bit 40 keeps the number from being 0, which LockRecord takes
  // as not given.
  return (random() >> 4) | (uint64_t{1} << 40);
}

std::optional<LockRecord> parse_lock_record(std::string_view bytes, std::string_view base) {
  // A missing terminator gives npos, so the nearer one wins, and with neither the whole input
  // stays.
  bytes = bytes.substr(0, std::min(bytes.find('\n'), bytes.find('\0')));
  if (bytes.size() > 200) return std::nullopt;
  const std::string line(bytes);
  unsigned long long inode = 0, generation = 0;
  long long size = -1;
  char version[64] = "";
  const int fields = std::sscanf(line.c_str(), "WALLNOTE-LOCK %llu %lld %63s %llx", &inode, &size,
                                 version, &generation);
  if (fields < 2 || size < 0) return std::nullopt;
  LockRecord r;
  r.inode = inode;
  r.size = size;
  // A version name of either release, of this file only.
  if (fields >= 3 && is_any_version_name(version, base)) r.version = version;
  // For base "a", version ".a.v1f" is kept above but fails the 16-digit test, so generation stays
  // 0.
  if (fields == 4 && is_version_name(r.version, base)) r.generation = generation;
  return r;
}

std::string lock_record_text(const LockRecord& r) {
  char text[160];
  // The dash holds the third field's place; were it empty, sscanf would read the generation as the
  // version.
  std::snprintf(text, sizeof text, "WALLNOTE-LOCK %llu %lld %s %llx\n",
                static_cast<unsigned long long>(r.inode), static_cast<long long>(r.size),
                r.version.empty() ? "-" : r.version.c_str(),
                static_cast<unsigned long long>(r.generation));
  return text;
}

}  // namespace wn::platform
