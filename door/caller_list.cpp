#include "door/caller_list.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/cp437.h"
#include "door/door.h"
#include "door/proper_case.h"
#include "host/conference.h"
#include "host/door_file.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"
#include "serial/serial_port.h"
#include "session/hooks.h"
#include "terminal/output.h"
#include "util/dos_file_layer.h"
#include "util/runtime_error.h"

namespace wn {
namespace {

constexpr char kArrow = '\x1d';  // a left-right arrow on the PC screen

const std::string& bulletin_box(int line) {
  static const std::string lines[3] = {
      cp437(" @X7F┌───────────────────────@X78┐@X08"),
      cp437(" @X7F│@X71 ∙ Last Few Callers ∙  @X78│@X08"),
      cp437(" @X7F└@X78───────────────────────┘@X08"),
  };
  return lines[line];
}

// The list as the door builds it when there is none: one seeded caller,
// numbered so that the caller of this call differs from it.
void seed_list(Door& d, CallerList& list) {
  CallerEntry first = list.entry(1);
  first.set_caller_name("The Wallnote Door");
  first.set_caller_city("Right Here On The Wall");
  first.set_caller_speed("16800");
  first.set_caller_corrected(1);
  first.set_caller_node(6);
  // 32-bit arithmetic that wraps, as the record's field does. A host that
  // counts no calls: the door counts its own from here.
  int32_t calls = d.host.from_drop_file() ? 1 : total_calls(d);
  first.set_call_number(static_cast<int32_t>(static_cast<uint32_t>(calls) - 1u));
  clear_screen(d);
  for (int k = 2; k <= CallerList::kEntries; ++k) {
    list.clear_entry(k);
    list.entry(k).set_call_number(end_mark);
    list.entry(k).set_caller_name("");
  }
}

// Reads the whole of a locked file's contents, at most into.size() bytes
// kept; the count read in all is returned.
long read_all(SharedFileReader& f, std::span<uint8_t> into) {
  long total = 0;
  char buffer[4096];
  for (;;) {
    long got = f.read(buffer, sizeof buffer);
    if (got == 0) return total;
    for (long i = 0; i < got; ++i) {
      size_t at = static_cast<size_t>(total + i);
      if (at < into.size()) into[at] = static_cast<uint8_t>(buffer[i]);
    }
    total += got;
  }
}

// A caller list that is not one, which the door will not overwrite: it may
// be a list cut short that a sysop can mend, or not the door's file.
[[noreturn]] void not_a_list(UtilContext& d, long size) {
  file_fault_exit(d, kRuntimeReadError, kCallerListFileName,
                  "holds " + std::to_string(size) + " bytes, not the " +
                      std::to_string(CallerList::kSize) +
                      " of a caller list; put a whole list back from a backup, or remove it and "
                      "the door starts a new one");
}

std::string list_text(const CallerList& list) {
  auto bytes = list.bytes();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The entry's speed as shown: of its first five characters, those before
// the first blank after the first; a blank in front is not shown. A number
// goes on into the last three (115200): old lists hold none there.
std::string speed_text(const ConstCallerEntry& e) {
  std::string chars = e.caller_speed_chars();
  std::string s;
  if (chars[0] != ' ') s += chars[0];
  size_t i = 1;
  for (; i < 5 && chars[i] != ' '; ++i) s += chars[i];
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (i == 5 && digit(chars[4]))
    for (; i < chars.size() && digit(chars[i]); ++i) s += chars[i];
  return s;
}

struct EntryLine {
  std::string head;  // number and arrow, with colour codes
  std::string name;  // the raw fields, cased as they are shown
  std::string city;
  std::string tail;  // " at " and the speed, the E mark and the node, "."
};

EntryLine entry_line(Door& d, const ConstCallerEntry& e) {
  EntryLine line;
  line.head = "@X08[@X0F" + std::to_string(e.call_number()) + "@X08]@X03 " + kArrow + " @X09";
  line.name = e.caller_name();
  line.city = e.caller_city();
  std::string speed = speed_text(e);
  bool local = !speed.empty() && speed[0] == 'L';
  line.tail = " at " + speed;
  if (e.caller_corrected() != 0 && !local) line.tail += "E";
  if (d.host.pcb.multi_node && !local) line.tail += " on Node " + std::to_string(e.caller_node());
  return line;
}

// The number of the first end_mark after entry 1, or one past the last
// entry when there is none.
int end_of_list(const CallerList& list) {
  int k = 2;
  while (k <= CallerList::kEntries && !list.entry(k).is_end_mark()) ++k;
  return k;
}

// callers_shown as the list can hold it: an end_mark must follow the last
// caller shown, and the newest caller is always kept.
int shown_limit(const DoorConfig& config) {
  return std::clamp<int>(config.callers_shown(), 1, CallerList::kEntries - 1);
}

bool is_local_call(const Door& d) {
  const std::string& t = d.host.connect_text;
  return !t.empty() && (t[0] == 'L' || t[0] == 'l');
}

// Whether this call is already entry 1. The host's call count tells; a
// drop-file host counts no calls, so there the same caller on the same node
// at the top of the list is taken as this call.
bool already_entered(Door& d, const CallerList& list, int32_t call_number) {
  if (!d.host.from_drop_file()) return call_number == list.entry(1).call_number();
  ConstCallerEntry first = list.entry(1);
  return first.caller_name() == d.host.user.user_name() &&
         first.caller_node() == d.host.door_file.node();
}

// The number the call is entered under: the host's call count, or for a
// drop-file host one past the newest entry's.
int32_t call_number_for(Door& d, const CallerList& list) {
  if (!d.host.from_drop_file()) return total_calls(d);
  const int64_t newest = std::max<int32_t>(list.entry(1).call_number(), 0);
  return static_cast<int32_t>(std::min<int64_t>(newest + 1, INT32_MAX));
}

void enter_caller(Door& d, CallerList& list, int32_t call_number) {
  int k = end_of_list(list);
  // Last one first; with no end_mark the 20th entry falls off the end.
  for (int j = std::min(k - 1, CallerList::kEntries - 1); j >= 1; --j) list.copy_entry(j, j + 1);
  CallerEntry first = list.entry(1);
  const DoorFile& door_file = d.host.door_file;
  first.set_caller_name(d.host.user.user_name());
  first.set_caller_city(d.host.user.city());
  // Padded as the door file's field is, so that the list shows where it ends.
  std::string speed = connect_speed_text(d.host);
  if (speed.size() < DoorFile::kSpeedWidth) speed.resize(DoorFile::kSpeedWidth, ' ');
  first.set_caller_speed(speed);
  first.set_caller_corrected(door_file.flag_is_minus_one(DoorFile::kErrorCorrected) ? 1 : 0);
  first.set_caller_node(door_file.node());
  first.set_call_number(call_number);
}

// The bulletin: the list's lines as the screen shows them, in plain text.
std::string bulletin_text(Door& d, const CallerList& list) {
  std::string text;
  auto line = [&](std::string_view s) { text.append(s).append("\r\n"); };
  if (d.host.graphics_on)
    for (int i = 0; i < 3; ++i) line(bulletin_box(i));
  line("");
  for (int k = 1;;) {
    EntryLine e = entry_line(d, list.entry(k));
    line(e.head + proper_cased(e.name, CallerEntry::kNameWidth, name_separators) + " from " +
         proper_cased(e.city, CallerEntry::kCityWidth, city_separators) + e.tail + ".");
    ++k;
    if (k > CallerList::kEntries || list.entry(k).is_end_mark()) break;
  }
  return text;
}

// Replaces the bulletin file whole; a failure is the run-time error stop.
void write_bulletin(Door& d, std::string_view text) {
  dos_rewrite_file(d, d.app.config.bulletin_file(), RewriteReports::opening_only,
                   [&](SharedFileReader&) { return std::optional<std::string>(text); });
}

// Whether the bulletin is the caller list's own file, which its lock
// already holds.
bool bulletin_is_caller_list(Door& d) {
  platform::ResolvedPath bulletin = platform::resolve_dos_path(d.app.config.bulletin_file());
  platform::ResolvedPath list = platform::resolve_dos_path(kCallerListFileName);
  return !bulletin.error && !list.error && platform::same_file(bulletin.path, list.path);
}

// Enters the caller (unless the call is local and local calls are not
// wanted, or this call is already entry 1), cuts the list at callers_shown
// and saves it. Under the file's lock the list is read afresh first, so a
// caller another node entered meanwhile is kept and seen by the test; the
// bulletin is written from that list too, before this caller is entered,
// so a caller who stayed long in the door erases nobody from it, and
// nodes write it in the order they save the list.
void save_caller_list(Door& d, bool make_bulletin) {
  CallerList& list = d.app.callers.list;
  dos_rewrite_file(d, kCallerListFileName, RewriteReports::opening_only,
                   [&](SharedFileReader& file) -> std::optional<std::string> {
                     CallerList current;
                     long size = read_all(file, current.bytes());
                     // An empty file is one that no run has saved yet: the list in memory
                     // stands.
                     if (size >= static_cast<long>(CallerList::kSize))
                       list = current;
                     else if (size > 0)
                       not_a_list(d, size);
                     if (make_bulletin) write_bulletin(d, bulletin_text(d, list));

                     const int32_t call_number = call_number_for(d, list);
                     bool enter = !(is_local_call(d) && !d.app.config.show_local_callers()) &&
                                  !already_entered(d, list, call_number);
                     int count = end_of_list(list) - 1;
                     if (enter) {
                       enter_caller(d, list, call_number);
                       count = std::min(count + 1, CallerList::kEntries);
                     }
                     int limit = shown_limit(d.app.config);
                     if (count > limit) list.entry(limit + 1).set_call_number(end_mark);
                     return list_text(list);
                   });
}

}  // namespace

namespace {

enum class ListFile { missing, empty, whole };

ListFile read_list_file(UtilContext& d, CallerList& list) {
  size_t got = 0;
  // Read again whole if another node's save replaced it meanwhile.
  const int e = dos_read_replaced_file(d, kCallerListFileName, [&](const auto& read) {
    std::span<uint8_t> bytes = list.bytes();
    got = 0;
    while (got < bytes.size()) {
      const long n = read(reinterpret_cast<char*>(bytes.data()) + got, bytes.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
  });
  if (e == platform::kDosFileNotFound) return ListFile::missing;
  if (e) file_fault_exit(d, e, kCallerListFileName, {});
  if (got == list.bytes().size()) return ListFile::whole;
  // No run has saved into an empty file yet (or the one that made it
  // stopped first): a fresh list, as for a missing one.
  if (got > 0) not_a_list(d, static_cast<long>(got));
  return ListFile::empty;
}

}  // namespace

bool read_caller_list(UtilContext& d, CallerList& list) {
  return read_list_file(d, list) == ListFile::whole;
}

void open_caller_list(Door& d) {
  CallerList& list = d.app.callers.list;
  d.app.callers.loaded = true;
  switch (read_list_file(d, list)) {
    case ListFile::whole: return;
    case ListFile::empty: seed_list(d, list); return;
    case ListFile::missing: break;
  }
  // Created empty under the lock, unless another node made it meanwhile.
  dos_rewrite_file(d, kCallerListFileName, RewriteReports::opening_only,
                   [&](SharedFileReader& file) -> std::optional<std::string> {
                     long size = read_all(file, list.bytes());
                     if (size >= static_cast<long>(CallerList::kSize))
                       return std::nullopt;  // left: the file stays
                     if (size > 0) not_a_list(d, size);
                     list = CallerList{};
                     seed_list(d, list);
                     return std::string();
                   });
}

void show_and_update_last_callers(Door& d) {
  const OutputBatch batch(d);  // large writes on the polled path too
  if (!d.app.callers.loaded) open_caller_list(d);
  const CallerList& list = d.app.callers.list;

  display_text(d, "@X01");
  if (d.host.graphics_on) {
    static const std::string heading = cp437("@X0F───@X03─@X09────@X01─── @X0FLast Few Callers");
    display_line(d, heading);
  }
  new_line(d);

  for (int k = 1;;) {
    EntryLine line = entry_line(d, list.entry(k));
    display_text(d, line.head);
    proper_case(d, line.name, CallerEntry::kNameWidth, name_separators);
    display_text(d, " from ");
    proper_case(d, line.city, CallerEntry::kCityWidth, city_separators);
    display_text(d, line.tail);
    display_line(d, ".");
    ++k;
    if (k > CallerList::kEntries || list.entry(k).is_end_mark()) break;
  }

  // The bulletin is written after the list is sent, so no other node waits
  // on its lock meanwhile. A bulletin that is the list's own file cannot be
  // taken under the list's lock: it is written first and the list over it.
  const bool make_bulletin = d.app.config.make_bulletin();
  const bool apart = make_bulletin && bulletin_is_caller_list(d);
  if (apart) write_bulletin(d, bulletin_text(d, list));
  save_caller_list(d, make_bulletin && !apart);
  new_line(d);
  new_line(d);
}

}  // namespace wn
