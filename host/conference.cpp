#include "host/conference.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/host_context.h"
#include "platform/dos_path.h"
#include "platform/file_access.h"
#include "util/dates.h"
#include "util/dos_file_layer.h"
#include "util/fatal_error.h"
#include "util/mbf.h"
#include "util/runtime_error.h"
#include "util/text_reader.h"

namespace wn {
namespace {

constexpr uint16_t kExtUserOpenCode = 103;
constexpr uint16_t kExtUserCreateCode = 104;
constexpr uint16_t kConfinfoCreateCode = 106;
constexpr uint16_t kNamesOpenCode = 107;
constexpr uint16_t kConfinfoOpenCode = 125;
constexpr int kLooks = 10;
constexpr size_t kExtRecordBase = 119;  // bytes of an EXTUSER record before the entries
constexpr size_t kExtBufferBase = 319;  // the same in memory, with conferences 0..39
constexpr size_t kExtEntrySize = 5;
constexpr size_t kMessageCallsOffset = 12;

// The text fields of a record by the block line that fills them.
struct TextField {
  int line;
  size_t offset;
};
constexpr std::array<TextField, 12> kPathFields{{
    {10, 20},
    {13, 180},
    {15, 52},
    {16, 84},
    {18, 116},
    {19, 148},
    {21, 212},
    {22, 244},
    {24, 276},
    {25, 308},
    {30, 342},
    {31, 374},
}};
constexpr int kLastPathLine = 33;
constexpr size_t kLine33Offset = 408;

// The whole program path as the system knows it.
std::string program_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("WALLNOTE") : p.string();
}

// EXTUSER: read the count of extra conferences from its header, or create
// it with one empty record.
void open_or_create_ext_user(HostContext& d) {
  HostState& h = d.host;
  if (dos_file_exists(d, h.ext_user_name)) {
    int f = open_or_fail(d, h.ext_user_name, DosAccess::read_write, kExtUserOpenCode);
    std::array<uint8_t, 2> header{};
    read_checked(d, f, header);
    dos_close(d, f);
    h.ext_conferences = static_cast<int16_t>(header[0] | (header[1] < 32 ? header[1] << 8 : 0));
  } else {
    int f = dos_create(d, h.ext_user_name);
    if (f < 0) cant_open_error(d, kExtUserCreateCode);
    std::vector<uint8_t> record(
        static_cast<size_t>(h.ext_conferences) * kExtEntrySize + kExtRecordBase, 0);
    put_i16(record, 0, h.ext_conferences);
    write_checked(d, f, record);
    dos_close(d, f);
    h.user.set_ext_user_record(0);
  }
  if (h.ext_record.empty())
    h.ext_record.assign(
        static_cast<size_t>(std::max<int16_t>(h.ext_conferences, 0)) * kExtEntrySize +
            kExtBufferBase,
        0);
}

// One conference's 33-line block of the names file as a record.
ConferenceRecord read_block(HostContext& d) {
  ConferenceRecord r;
  auto& b = r.bytes;
  put_pstring(b, ConferenceRecord::kStamp, ConferenceRecord::kStampCapacity,
              ConferenceRecord::kStampText);
  for (int line = 1; line <= kLastPathLine; ++line) {
    auto path = std::find_if(kPathFields.begin(), kPathFields.end(),
                             [&](const TextField& f) { return f.line == line; });
    if (path != kPathFields.end()) {
      put_pstring(b, path->offset, ConferenceRecord::kPathCapacity,
                  read_line(d, ConferenceRecord::kPathCapacity + 1));
      continue;
    }
    switch (line) {
      case 1:
        put_pstring(b, ConferenceRecord::kName, ConferenceRecord::kNameCapacity,
                    read_line(d, ConferenceRecord::kNameCapacity + 1));
        break;
      case 2: b[ConferenceRecord::kFlag2] = read_flag_line(d); break;
      case 4: b[ConferenceRecord::kFlag4] = read_flag_line(d); break;
      case 5: b[ConferenceRecord::kFlag5] = read_flag_line(d); break;
      case 6: b[ConferenceRecord::kFlag6] = read_flag_line(d); break;
      case 7: put_i16(b, ConferenceRecord::kNumber7, read_int_line(d)); break;
      case 8: put_i16(b, ConferenceRecord::kNumber8, read_int_line(d)); break;
      case 9: put_i16(b, ConferenceRecord::kNumber9, read_int_line(d)); break;
      case kLastPathLine:
        put_pstring(b, kLine33Offset, ConferenceRecord::kPathCapacity,
                    read_line(d, ConferenceRecord::kPathCapacity + 1));
        break;
      default: skip_line(d); break;
    }
  }
  return r;
}

void write_confinfo(HostContext& d) {
  HostState& h = d.host;
  open_or_create_ext_user(d);
  d.log("New CONFINFO file created by " + program_path(), false);

  int out = dos_create(d, h.confinfo_name);
  if (out < 0) cant_open_error(d, kConfinfoCreateCode);
  openfile(d, h.pcb.conference_file);
  if (!d.reader.openfile_ok) {
    // An empty CONFINFO left behind would stop every later run, even once
    // the names file is back: it goes, and the stop names what it named.
    std::string named = d.util.current_file_name;
    dos_close(d, out);
    dos_delete(d, h.confinfo_name);
    d.util.current_file_name = named;
    cant_open_error(d, kNamesOpenCode);
  }

  const std::string& marks = h.pcb.conference_marks;
  int count = 0;
  while (!at_end(d) && count <= h.ext_conferences + 40) {
    ConferenceRecord r = read_block(d);
    ++count;
    // Conferences past the end of the marks are all marked.
    bool marked =
        static_cast<int>(marks.size()) < count || marks[static_cast<size_t>(count - 1)] == 'X';
    r.bytes[ConferenceRecord::kMarked] = marked;
    write_checked(d, out, r.bytes);
  }
  closefile(d);
  dos_close(d, out);
  if (count == 0) {
    // Nor does an empty one: no conference to read, here or on any node.
    dos_delete(d, h.confinfo_name);
    file_fault_exit(d, kRuntimeReadError, h.pcb.conference_file,
                    "holds no conference, so no " + h.confinfo_name +
                        " can be built from it; put the host's conference names back (PCBOARD.DAT "
                        "line 31 names the file)");
  }
  read_conference(d, h.current_conference);
}

}  // namespace

namespace {

// The door may create the file (or write it, when it is there).
bool may_create(const std::string& dos_name) {
  const platform::ResolvedPath r = platform::resolve_dos_path(dos_name);
  return !r.error && platform::append_access(r.path) != platform::AppendAccess::denied;
}

}  // namespace

int32_t confinfo_size(HostContext& d) {
  HostState& h = d.host;
  if (!dos_file_exists(d, h.confinfo_name)) return -1;
  int f = open_or_fail(d, h.confinfo_name, DosAccess::read, kConfinfoOpenCode);
  dos_seek(d, f, 0, DosSeek::from_end);
  int32_t size = dos_file_position(d);
  dos_close(d, f);
  return size;
}

bool names_hold_a_conference(HostContext& d) {
  openfile(d, d.host.pcb.conference_file);
  const bool holds = d.reader.openfile_ok && !at_end(d);
  closefile(d);
  return holds;
}

void build_confinfo(HostContext& d) {
  HostState& h = d.host;
  for (;;) {
    for (int look = 0; look < kLooks; ++look) {
      if (const int32_t size = confinfo_size(d); size > 0) {
        h.highest_conference =
            static_cast<int16_t>(size / static_cast<int32_t>(ConferenceRecord::kSize) - 1);
        return;
      }
      // Another node may be building it: wait for it a while - unless the
      // door could not make it either, or no node could (nothing to build
      // it from), when the wait would end in the same stop, only later.
      if (!may_create(h.confinfo_name) || !names_hold_a_conference(d)) break;
      d.caller_text("*");
      delay_msec(d, 1000);
    }
    write_confinfo(d);
  }
}

void read_conference(HostContext& d, int16_t n) {
  read_record_at(d, d.host.confinfo_name, static_cast<uint16_t>(n), d.host.conference.bytes);
}

int32_t total_calls(HostContext& d) {
  HostState& h = d.host;
  if (h.message_base.empty()) return -1;
  read_record_at(d, h.message_base, 0, h.message_header);
  std::span<const uint8_t, 4> calls(h.message_header.data() + kMessageCallsOffset, 4);
  double v = real_value(mbf_single_to_real(calls));
  if (v < -2147483648.0 || v > 2147483647.0) return 0;
  return static_cast<int32_t>(v);  // truncates toward zero
}

}  // namespace wn
