/*
 * Rehearses a door call and tells what would stop it or spoil it. check_setup takes its own option
 * off the words and hands the rest to a SetupCheck, whose run() reads the host's files through the
 * door's own readers, in a context where a fatal stop becomes an exception. Each step queues lines
 * with a verdict through add(), and the faults counted there decide the exit code. The steps share
 * the HostState inside the context: the host's files must be read before the caller's line and the
 * conferences are judged, since those use what the readers left there.
 */
#include "door/setup_check.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/door_config.h"
#include "common/line_choice.h"
#include "door/caller_list.h"
#include "door/caller_list_state.h"
#include "door/load_config.h"
#include "door/mount_advice.h"
#include "door/wall.h"
#include "host/conference.h"
#include "host/door_file.h"
#include "host/drop_host.h"
#include "host/host_config.h"
#include "host/user_record.h"
#include "platform/atomic_file.h"
#include "platform/caller_line.h"
#include "platform/dos_files.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/file_access.h"
#include "platform/mount_table.h"
#include "platform/network_mount.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "platform/std_streams.h"
#include "platform/tcp_connect.h"
#include "platform/video.h"
#include "serial/line_problem.h"
#include "session/command_line.h"
#include "session/door_start.h"
#include "session/session_context.h"
#include "terminal/macros.h"
#include "util/paths.h"
#include "util/strings.h"

namespace wn {
namespace {

// The mount table as this process sees it; check_setup puts another file in its place when
// --mountinfo names one.
constexpr const char* kDefaultMountTable = "/proc/self/mountinfo";

// A fixed field of a record as text: trailing blanks dropped.
std::string trimmed_field(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// A line as text for the sysop's terminal: control bytes as the log shows
// them ("?"), and so are the 8-bit controls (0x9B opens a sequence on some
// terminals) and bytes that are not UTF-8, while a Linux name's UTF-8 stays.
std::string terminal_text(std::string line) {
  // This runs before the UTF-8 test, so the loop below has only the high bytes left to judge.
  replace_control_chars(line);
  std::string out;
  for (size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    // The length a lead byte promises, or 0 for a byte that cannot begin a character: a stray
    // continuation byte (0x80..0xBF), 0xC0, 0xC1, or 0xF5 and up. For example 0xC3 gives 2 and
    // 0xE2 gives 3.
    const size_t n = b < 0x80                 ? 1
                     : b >= 0xC2 && b <= 0xDF ? 2
                     : b >= 0xE0 && b <= 0xEF ? 3
                     : b >= 0xF0 && b <= 0xF4 ? 4
                                              : 0;
    // The length is tested first, so a character cut off by the end of the line is not whole and
    // the loop below cannot read past the end.
    bool whole = n > 0 && i + n <= line.size();
    for (size_t k = 1; whole && k < n; ++k)
      whole = (static_cast<unsigned char>(line[i + k]) & 0xC0) == 0x80;
    // U+0080..U+009F are the 8-bit controls written as UTF-8.
    if (!whole || (n == 2 && b == 0xC2 && static_cast<unsigned char>(line[i + 1]) < 0xA0)) {
      out += '?';
      // A complete 8-bit control (0xC2 0x9B) is skipped as a pair and gives one "?". A broken
      // sequence loses just its first byte, so the scan picks up again at the next one: 0xC3
      // followed by "A" gives "?A".
      i += whole ? n : 1;
      continue;
    }
    out.append(line, i, n);
    i += n;
  }
  return out;
}

// A stop of the readers below, caught: the check goes on.
struct CheckStop {
  std::string message;
};

// The host's readers as a call runs them, with nothing written: a stop is a
// finding, not an exit; reports, screen text and log lines go nowhere.
struct CheckContext final : SessionContext {
  // The readers count on this not returning, so it must throw: reads() catches the CheckStop and
  // goes on. Macros are expanded here, while the context still holds the values they stand for,
  // and the message is first cut to kMaxString.
  [[noreturn]] void stop_fatally(std::string_view message) override {
    std::string text(message.substr(0, kMaxString));
    expand_macros(*this, text);
    throw CheckStop{text};
  }
  void report_line(std::string_view) override {}
  void local_text(std::string_view) override {}
  void log(std::string_view, bool) override {}
  void caller_text(std::string_view) override {}
};

// Only a fault changes the summary's "would start" and the exit code; a warning is counted and
// shown beside it.
enum class Verdict { ok, warning, fault };

// One run of the check over one set of host words. The steps are meant to be called by run() alone
// and in its order, because the later ones read state that the earlier ones filled in. A step that
// finds a fault queues it and returns, so one run can tell of several faults.
class SetupCheck {
 public:
  SetupCheck(std::vector<std::string> words, std::string mount_table)
      : words_(std::move(words)), mount_table_(std::move(mount_table)) {}

  int run();

 private:
  // Every finding goes through here, which keeps the counts in step with the lines. An empty
  // `where` leaves its part of the line out.
  void add(Verdict v, std::string_view what, std::string_view where, std::string_view words);
  // A DOS name and, when it leads somewhere, the Linux path.
  std::string where(std::string_view dos_name) const;
  // A file the door reads: there to be read, else a fault (or a warning).
  // `say_ok`: an OK line too (not when a closer look follows).
  bool readable(std::string_view what, std::string_view dos_name, Verdict missing = Verdict::fault,
                bool say_ok = true);
  // A file the door rewrites whole (platform/atomic_file), and its mount.
  void rewritable(std::string_view what, std::string_view dos_name, bool freezable = false,
                  bool beside = true);
  // A file the door appends lines to (created when missing). `lost`: a
  // call goes on without the lines when it cannot (a warning saying what
  // is lost), else it stops (a fault).
  void appendable(std::string_view what, std::string_view dos_name, std::string_view lost = {});
  // The network mount under a file the door rewrites or appends to.
  void mount_of(std::string_view what, const std::string& path);
  // One of the readers: false (and a fault) when it stopped.
  template <typename Reader>
  bool reads(std::string_view what, std::string_view where_text, Reader reader);

  void settings();
  void door_directory();
  void host_tree();
  void drop_host();
  void configuration_word();
  void sysop_console();
  void caller_line();
  void door_files();
  void settings_in_range();
  void conferences();

  // The host's words as the door would get them, without --check and --mountinfo; a last word of
  // LOCAL selects local mode.
  std::vector<std::string> words_;
  std::string mount_table_;
  // The context the readers fill; its host member carries the results from one step to the next.
  std::unique_ptr<CheckContext> d_ = std::make_unique<CheckContext>();
  DoorConfig config_;
  // Set once the configuration record has been read without a stop; until then config_ holds only
  // defaults and must not be judged.
  bool config_read_ = false;
  // Findings in the order they were made, still raw: run() makes them fit for a terminal just
  // before printing.
  std::vector<std::string> lines_;
  // Mount points already reported, so that ten files on one mount do not give ten equal lines, nor
  // ten equal faults in the count.
  std::set<std::string> mounts_told_;
  int faults_ = 0;
  int warnings_ = 0;
};

void SetupCheck::add(Verdict v, std::string_view what, std::string_view where_text,
                     std::string_view words) {
  std::string line(what);
  line += ": ";
  // With all parts the line reads "wall: WALLNOTE.DAT: warning: ..."; a fault carries no such
  // mark, its words alone say what is wrong.
  if (!where_text.empty()) line.append(where_text).append(": ");
  if (v == Verdict::warning) line += "warning: ";
  line += words;
  lines_.push_back(std::move(line));
  if (v == Verdict::fault) ++faults_;
  if (v == Verdict::warning) ++warnings_;
}

std::string SetupCheck::where(std::string_view dos_name) const {
  const platform::ResolvedPath r = platform::resolve_dos_path(dos_name);
  // The name stands alone when it cannot be resolved or when it resolves to itself, as repeating
  // it would tell nothing more.
  if (r.error || r.path == dos_name) return std::string(dos_name);
  return std::string(dos_name) + " (" + platform::absolute_path(r.path) + ")";
}

bool SetupCheck::readable(std::string_view what, std::string_view dos_name, Verdict missing,
                          bool say_ok) {
  // Empty words mean that the file can be read. Otherwise they say what is wrong, and `setting`
  // marks a problem that stays a fault even where the caller of this method asked for a mere
  // warning.
  const platform::NameProblem p = platform::explain_dos_name(dos_name);
  if (p.words.empty()) {
    if (say_ok) add(Verdict::ok, what, where(dos_name), "OK");
    return true;
  }
  add(p.setting ? Verdict::fault : missing, what, where(dos_name), p.words);
  return false;
}

template <typename Reader>
bool SetupCheck::reads(std::string_view what, std::string_view where_text, Reader reader) {
  // A hint left over from earlier would otherwise be printed with this reader's stop. The catch
  // below empties it again for the same reason.
  d_->util.stop_hint.clear();
  try {
    // The reader runs for its effect on *d_ or on what the lambda captured. After a stop those may
    // be only partly filled, so callers use them only when this returns true. Exceptions other
    // than CheckStop pass through.
    reader();
    return true;
  } catch (const CheckStop& stop) {
    // The stop's record names what is wrong and what to do: so does the check.
    std::string hint = std::exchange(d_->util.stop_hint, {});
    add(Verdict::fault, what, where_text,
        "the door would stop with \"" + stop.message + "\"" + (hint.empty() ? "" : "; " + hint));
    return false;
  }
}

void SetupCheck::mount_of(std::string_view what, const std::string& path) {
  // An empty type means that the path lies on no network mount, and then nothing is said.
  const MountFinding m = network_mount_of(path, mount_table_);
  // Each mount is told once, with the first file on it.
  if (m.type.empty() || mounts_told_.contains(m.mount_point)) return;
  // Marked before the verdict is known, so a mount with faults is not counted again for the next
  // file on it.
  mounts_told_.insert(m.mount_point);
  // Reads like "on NFS (box:/doors at /srv/doors)".
  const std::string on = "on " + m.type + " (" + m.source + " at " + m.mount_point + ")";
  if (m.problems.empty() && m.faults.empty()) {
    add(Verdict::ok, what, on,
        "OK, locks and caches fit nodes on several machines" +
            (m.fits.empty() ? std::string() : " (" + m.fits + ")"));
    return;
  }
  for (const std::string& fault : m.faults) add(Verdict::fault, what, on, fault);
  for (const std::string& problem : m.problems) add(Verdict::warning, what, on, problem);
}

void SetupCheck::rewritable(std::string_view what, std::string_view dos_name, bool freezable,
                            bool beside) {
  // Both early returns below leave before mount_of: a path that does not resolve, or that is no
  // file, has no rewriting to judge.
  const platform::ResolvedPath r = platform::resolve_dos_path(dos_name);
  if (r.error) {
    const platform::NameProblem p = platform::explain_dos_name(dos_name);
    // When the explanation has no words of its own, the missing directory is named as the cause,
    // so the fault never has an empty text.
    add(Verdict::fault, what, dos_name, p.words.empty() ? "its directory is not there" : p.words);
    return;
  }
  const std::string shown = where(dos_name);
  const std::string dir = platform::directory_of(platform::absolute_path(r.path));
  // There but not a file (a directory, a FIFO, a device): the call stops on it.
  if (platform::is_not_a_file(r.path)) {
    add(Verdict::fault, what, shown, platform::explain_dos_name(dos_name).words);
    return;
  }
  using platform::ReplaceWay;
  // The call's own decision (platform/atomic_file), its words with it.
  const platform::ReplacePlan plan = platform::replace_way(r.path, beside);
  // No case returns, so mount_of below runs after each of them, also after a fault.
  switch (plan.way) {
    case ReplaceWay::crash_proof:
      add(Verdict::ok, what, shown,
          "OK, rewritten crash-proof (a temporary file beside it, renamed over it)");
      break;
    case ReplaceWay::in_place:
      // Writing in place is acceptable on a local disk but a fault on a network mount, where the
      // same plan can lose notes written from another machine.
      if (!network_mount_of(r.path, mount_table_).type.empty()) {
        add(Verdict::fault, what, shown,
            plan.reason +
                ", on shared storage: another machine may read what this one has "
                "replaced and lose notes");
        break;
      }
      add(Verdict::ok, what, shown,
          "OK, " + plan.reason + " (a door killed while writing leaves it torn)");
      break;
    case ReplaceWay::read_only:
      // A wall without a write bit can still be shown, so only callers who add to it are hit: a
      // warning. For files that are not freezable the door's own save would stop the call: a
      // fault.
      if (freezable) {
        add(Verdict::warning, what, shown,
            "frozen (no write bit): a caller who adds to it ends the call with \"Runtime error: "
            "5\"; to let callers add: " +
                platform::write_advice(r.path));
      } else {
        add(Verdict::fault, what, shown,
            "has no write bit, and the door stops when it saves it: " +
                platform::write_advice(r.path));
      }
      break;
    case ReplaceWay::denied:
      add(Verdict::fault, what, shown,
          "the door's user may write neither it nor a new file in " + dir +
              ", and the door stops when it saves it: " + platform::write_advice(r.path));
      break;
    // These three differ only in the plan's reason, which is printed as it is.
    case ReplaceWay::unchangeable:
    case ReplaceWay::not_a_file:
    case ReplaceWay::no_lock_file:
      add(Verdict::fault, what, shown, plan.reason + ", and the door stops when it saves it");
      break;
    case ReplaceWay::no_directory:
      add(Verdict::fault, what, shown, "there is no directory " + dir);
      break;
    // The same split as for a missing write bit: a freezable file reads as empty and the call goes
    // on until somebody adds to it.
    case ReplaceWay::broken_link:
      if (freezable)
        add(Verdict::warning, what, shown,
            "a symbolic link that leads nowhere (or a loop): read as empty, and a caller who "
            "adds to it ends the call with \"Runtime error: 2\"; point the link at a file");
      else
        add(Verdict::fault, what, shown, "a symbolic link that leads nowhere");
      break;
  }
  mount_of(what, r.path);
}

void SetupCheck::appendable(std::string_view what, std::string_view dos_name,
                            std::string_view lost) {
  const platform::ResolvedPath r = platform::resolve_dos_path(dos_name);
  // `lost` sets both the weight and the tail of the message. With "the call's lines would not be
  // logged" a failure is a warning that ends in ": the call's lines would not be logged"; without
  // it, a fault with no tail.
  const Verdict not_added = lost.empty() ? Verdict::fault : Verdict::warning;
  const std::string then = lost.empty() ? std::string() : ": " + std::string(lost);
  if (r.error) {
    const platform::NameProblem p = platform::explain_dos_name(dos_name);
    // A problem in a setting stays a fault even when `lost` was given.
    add(p.setting ? Verdict::fault : not_added, what, dos_name,
        (p.words.empty() ? "its directory is not there" : p.words) + then);
    return;
  }
  // A directory is let through here and gets its verdict from append_access below.
  if (platform::is_not_a_file(r.path) && !platform::is_directory(r.path)) {
    add(not_added, what, where(dos_name), platform::explain_dos_name(dos_name).words + then);
    return;
  }
  switch (platform::append_access(r.path)) {
    case platform::AppendAccess::append:
      add(Verdict::ok, what, where(dos_name), "OK, lines are added at its end");
      break;
    case platform::AppendAccess::create:
      add(Verdict::ok, what, where(dos_name), "OK, made by the first line");
      break;
    case platform::AppendAccess::denied:
      add(not_added, what, where(dos_name),
          "the door's user may not add to it (or create it in " +
              platform::directory_of(platform::absolute_path(r.path)) + ")" + then + "; " +
              platform::write_advice(r.path));
      break;
  }
  mount_of(what, r.path);
  // Unlike the findings of mount_of, this is told for each file, since the advice concerns that
  // one file.
  if (network_mount_of(r.path, mount_table_).type == "NFS")
    add(Verdict::warning, what, where(dos_name),
        "on NFS, lines that nodes on several machines add at once may overwrite each other (NFS "
        "has no atomic append); let each machine's nodes keep their own");
}

// CALLER_CHARSET and every drive mapping (COMDEV goes with the caller's line).
void SetupCheck::settings() {
  // Unset and empty count as the same here, and both are shown as "unset (cp437)".
  const std::string charset = platform::get_env("CALLER_CHARSET").value_or("");
  const std::string problem = wn::caller_charset_problem(charset);
  add(problem.empty() ? Verdict::ok : Verdict::warning, "CALLER_CHARSET",
      charset.empty() ? "unset (cp437)" : charset, problem.empty() ? "OK" : problem);
  // Nothing is printed when the variable is unset or empty.
  if (auto screen = platform::get_env("SYSOP_SCREEN"); screen && !screen->empty()) {
    if (!sysop_screen_setting(*screen))
      add(Verdict::warning, "SYSOP_SCREEN", *screen,
          "not a value of SYSOP_SCREEN, so the door takes its terminal for the sysop's screen; set "
          "SYSOP_SCREEN to none, or unset it");
    else
      add(Verdict::ok, "SYSOP_SCREEN", *screen,
          "OK, no sysop's screen: nothing drawn on the terminal, no pause on a stop");
  }
  // Letters without a mapping are passed over in silence; a mapping to something that is not a
  // directory is only a warning, as the call may never use that drive.
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    const std::string dir = platform::drive_directory(drive);
    if (dir.empty()) continue;
    const std::string name = std::string("DOSDRIVE_") + drive;
    if (platform::is_directory(dir))
      add(Verdict::ok, name, dir, "OK, drive " + std::string(1, drive) + ":");
    else
      add(Verdict::warning, name, dir,
          "not a directory; set " + name + " to the directory that stands for " + drive + ":");
  }
}

void SetupCheck::door_directory() {
  const std::string cwd = platform::current_directory();
  add(Verdict::ok, "door's directory", cwd, "OK (the host starts the door here)");
  appendable("$door.err", "$door.err", "a stop's record would not be kept");
}

// The configuration word: NONE, or a file the door opens to choose its own
// serial driver (not in local mode).
void SetupCheck::configuration_word() {
  const HostState& h = d_->host;
  // In local mode the word is not looked at, so no line is printed for it.
  if (h.local_mode) return;
  if (h.config_name == "NONE") {
    add(Verdict::ok, "configuration word", "NONE", "OK, the polled serial path");
    return;
  }
  // Uses the defaults of readable(): a missing file is a fault and a good one gets its own OK
  // line.
  readable("configuration word", h.config_name);
}

void SetupCheck::host_tree() {
  // A reference, not a copy: the readers below write through d_ into this same state, and what is
  // set on h here is what caller_line() and conferences() see later.
  HostState& h = d_->host;
  if (!h.local_mode) {
    // The door file the host leaves for this call.
    if (readable("PCBOARD.SYS", h.door_sys_name, Verdict::fault, false) &&
        reads("PCBOARD.SYS", where(h.door_sys_name), [&] { read_door_file(*d_); })) {
      // A left-over door file is a fault, yet the steps after it still run, so its connection and
      // the way it is rewritten are reported too.
      if (names_no_caller(h.door_file))
        add(Verdict::fault, "PCBOARD.SYS", where(h.door_sys_name),
            "names no caller (the host writes it for each call; this one is left from an ended "
            "call)");
      else
        add(Verdict::ok, "PCBOARD.SYS", where(h.door_sys_name),
            "OK, the caller " + trimmed_field(h.door_file.full_name()));
      // caller_line() relies on this: a connect speed that begins with "L" means a caller at the
      // console, with no line to check.
      h.local_connection = h.door_file.connect_speed().starts_with('L');
      // Its `beside` argument is false, unlike for the other rewritten files, and goes unchanged
      // into the replace_way decision.
      rewritable("PCBOARD.SYS", h.door_sys_name, false, false);
    }
  } else {
    // Local mode has no door file from a host, so one is made in memory; the user record below
    // needs it.
    make_local_door_file(d_->clock, d_->host);
  }

  const std::string dat = path_join(h.system_dir, "PCBOARD.DAT");
  // The `&&` and `||` chains here and below run the reader only on a file that can be read, so a
  // missing file gives one fault and not two. Without this file nothing further in the host's tree
  // can be looked up, hence the return.
  if (!readable("PCBOARD.DAT", dat, Verdict::fault, false) ||
      !reads("PCBOARD.DAT", where(dat), [&] { read_pcboard_dat(*d_); }))
    return;
  // 0 stands for a file that was long enough; any other value is the number of the first line that
  // was not there.
  if (h.pcb.first_missing_line != 0)
    add(Verdict::warning, "PCBOARD.DAT", where(dat),
        "short: it ends before line " + std::to_string(h.pcb.first_missing_line) +
            ", which the door reads, and that line and those after it read as empty; let the "
            "host's setup write it whole");
  else
    add(Verdict::ok, "PCBOARD.DAT", where(dat), "OK");
  if (h.pcb.untested_version)
    add(Verdict::warning, "PCBOARD.DAT", where(dat),
        "its first line does not say version 14; the door reads it as that version");

  configuration_word();

  // Bound after read_pcboard_dat has filled it; the names below come from there.
  const PcbConfig& c = h.pcb;
  if (c.user_file.empty()) {
    add(Verdict::fault, "user file", "PCBOARD.DAT line 29", "names no user file");
  } else if (readable("user file", c.user_file, Verdict::fault, false) &&
             reads("user record", where(c.user_file), [&] { load_user(*d_); })) {
    // Shows the record number with the file, as in "12 of " and then the name.
    add(Verdict::ok, "user record",
        std::to_string(h.door_file.user_record_number()) + " of " + where(c.user_file), "OK");
    const platform::ResolvedPath r = platform::resolve_dos_path(c.user_file);
    // Only the right to write is asked for, not a replace plan as in rewritable(), because the
    // door saves one caller's record in this file.
    if (!platform::may_write(r.path))
      add(Verdict::fault, "user file", where(c.user_file),
          "the door's user may not write it, and the door stops when it saves the caller's "
          "record; let that user write it");
    mount_of("user file", r.path);
  }
  // An empty name is no finding: the log is then simply not checked.
  if (!c.caller_log.empty())
    appendable("caller log", c.caller_log, "the call's lines would not be logged");
  // The node file matters only with several nodes, and its absence only costs the node panel, so
  // it is at most a warning unless the name's own setting is wrong.
  if (c.multi_node) {
    if (c.node_status_file.empty())
      add(Verdict::warning, "node status file", "PCBOARD.DAT line 41",
          "names no file: the node panel shows no nodes");
    else
      readable("node status file", c.node_status_file, Verdict::warning);
  }
}

void SetupCheck::drop_host() {
  // The counterpart of host_tree() for hosts that leave a drop file; run() calls one or the other.
  HostState& h = d_->host;
  const std::string kind(drop_kind_name(h.drop_kind));
  if (!readable(kind, h.drop_file_name, Verdict::fault, false) ||
      !reads(kind, where(h.drop_file_name), [&] { read_drop_file(*d_); }))
    return;
  add(Verdict::ok, kind, where(h.drop_file_name), "OK, the caller " + h.caller_full_name);
  if (h.local_mode) {
    // Local mode and a local connection are kept as one here; the configuration word is then left
    // out, as it only serves a serial driver.
    h.local_connection = true;
  } else {
    configuration_word();
  }
  appendable("door's log", own_log_name(h.config_name), "the call's lines would not be logged");
  // Both files are optional: unset or empty is passed over, and a name that cannot be read is a
  // warning.
  for (const char* setting : {"USERFILE", "NODEFILE"}) {
    const std::string name = platform::get_env(setting).value_or("");
    if (!name.empty()) readable(setting, name, Verdict::warning);
  }
}

// LOCAL: the sysop at the console needs the door's terminal.
void SetupCheck::sysop_console() {
  const std::string set = platform::get_env("COMDEV").value_or("");
  // An empty answer means that the terminal can be taken over; otherwise the words say why not and
  // become the start of the fault.
  const std::string why = platform::Screen::attach_problem(platform::handed_line_fds(set));
  if (why.empty())
    add(Verdict::ok, "LOCAL", "the sysop's terminal", "OK, the sysop at the console");
  else
    add(Verdict::fault, "LOCAL", "the sysop's terminal",
        why +
            ", and LOCAL is the sysop at the console; run it at a terminal with TERM set, or "
            "start it without LOCAL");
}

void SetupCheck::caller_line() {
  const HostState& h = d_->host;
  // Either flag is enough: local_mode comes from the host's words, local_connection from the door
  // file or drop file read before.
  if (h.local_mode || h.local_connection) {
    add(Verdict::ok, "caller's line", "none", "OK, a caller at the console");
    return;
  }
  const std::string set = platform::get_env("COMDEV").value_or("");
  if (h.port_number == 0) {
    // NOCD counts by being set at all, whatever its value.
    if (platform::get_env("NOCD"))
      add(Verdict::ok, "caller's line", "none", "OK, the host names no serial port (NOCD set)");
    else
      add(Verdict::fault, "caller's line", "none",
          "PCBOARD.DAT names no port (line 52) and COMDEV is unset, so the door has no line to "
          "the caller; set COMDEV to the caller's line");
    return;
  }
  // COMDEV wins when it is not empty; otherwise the choice kept in the host state is used, and if
  // that is empty too the port number alone decides the path.
  const std::string comdev = set.empty() ? h.line_choice : set;
  const wn::LineChoice line = wn::parse_line_choice(comdev, h.port_number);
  // With no choice named, the text shows the path derived from the port, such as port 1 giving
  // "(port 1, COMDEV unset)" after it.
  const std::string shown =
      comdev.empty() ? line.path + " (port " + std::to_string(h.port_number) + ", COMDEV unset)"
                     : line_named_by(h, set, comdev);
  using K = wn::LineChoice::Kind;
  switch (line.kind) {
    case K::unknown:
      add(Verdict::fault, "caller's line", shown, wn::line_choice_problem(line));
      break;
    case K::stdio:
    case K::descriptor:
      // Both kinds use a descriptor that the host has already opened, so one test serves them;
      // only the OK text differs.
      if (const std::string problem = handed_line_problem(line, shown); !problem.empty())
        add(Verdict::fault, "caller's line", shown, problem);
      else if (line.kind == K::stdio)
        add(Verdict::ok, "caller's line", shown,
            "OK, standard input and output, as the host starts the door");
      else
        add(Verdict::ok, "caller's line", shown,
            "OK, descriptor " + std::to_string(line.fd) + " is open" +
                (line.telnet ? ", telnet on it" : ""));
      break;
    case K::connect:
      // Only the host and port are looked up. A known address is therefore no promise that the
      // other end will answer.
      if (platform::tcp_address_known(line.host, line.port))
        add(Verdict::ok, "caller's line", shown,
            "OK, the door connects to " + line.host + " port " + line.port +
                " when it starts (not tried: the check calls no one)");
      else
        add(Verdict::fault, "caller's line", shown, connect_problem(line, platform::kUnknownHost));
      break;
    case K::device: {
      // The device is judged by its path, without opening it.
      const auto fault = platform::line_device_fault(line.path);
      if (fault == platform::DeviceFault::none)
        add(Verdict::ok, "caller's line", shown, "OK (not opened: the check touches no caller)");
      else
        add(Verdict::fault, "caller's line", shown, line_device_problem(fault, line.path));
      break;
    }
  }
}

// Settings a record from elsewhere (or an older wallset) may hold beyond
// what the door can use: the call runs, the screen does not.
void SetupCheck::settings_in_range() {
  struct Setting {
    bool used;
    int value;
    int low, high;
    const char* what;
  };
  // `used` takes out the rows whose screen is switched off, since an odd value there has no
  // effect. Both bounds are allowed values.
  const Setting settings[] = {
      {config_.show_stats(), config_.stats_design(), 1, 5,
       "stat screen design: callers see no statistics"},
      {config_.show_callers(), config_.callers_shown(), 1, 19,
       "number of last callers: the door holds it to 1..19"},
      {true, config_.wall_size(), 0, 39, "number of wallnotes: the door holds it to 0..39"},
      {config_.show_wall(), config_.entry_minutes(), 0, 546,
       "minutes for a wallnote: the credit overflows"},
  };
  // A wall size of 45 gives "45 is out of 0..39 for the number of wallnotes: the door holds it to
  // 0..39; run wallset again".
  for (const Setting& v : settings)
    if (v.used && (v.value < v.low || v.value > v.high))
      add(Verdict::warning, "configuration", kConfigFileName,
          std::to_string(v.value) + " is out of " + std::to_string(v.low) + ".." +
              std::to_string(v.high) + " for the " + v.what + "; run wallset again");
}

// The door's own files in its directory.
void SetupCheck::door_files() {
  const std::string config_name(kConfigFileName);
  if (readable("configuration", config_name, Verdict::fault, false) &&
      reads("configuration", where(config_name), [&] { read_config_record(*d_, config_); })) {
    config_read_ = true;
    add(Verdict::ok, "configuration", where(config_name), "OK, the record wallset writes");
  }
  // Which files the door uses is known only from the configuration, so without it the rest would
  // be judged by defaults.
  if (!config_read_) return;
  settings_in_range();
  // The one file passed as freezable: a wall without a write bit is a way to keep it as it stands.
  if (config_.show_wall()) rewritable("wall", kWallFileName, true);
  if (config_.show_callers()) {
    CallerList list;
    // The list is read through first, and its rewriting is judged only when that did not stop; the
    // entries themselves are not used.
    if (reads("caller list", where(kCallerListFileName), [&] { read_caller_list(*d_, list); }))
      rewritable("caller list", kCallerListFileName);
  }
  // The bulletin is made from the callers, so it is looked at only when both settings are on.
  if (config_.show_callers() && config_.make_bulletin()) {
    if (config_.bulletin_file().empty())
      add(Verdict::fault, "bulletin", "WALLNOTE.CNF", "names no bulletin file; run wallset again");
    else
      rewritable("bulletin", config_.bulletin_file());
  }
}

// CONFINFO and what it names, or what the door needs to build it.
void SetupCheck::conferences() {
  HostState& h = d_->host;
  // -1 stays when there is no CONFINFO and 0 means an empty one. Both lead to the part below that
  // builds it, and the difference is used once more in the warning's text.
  int32_t size = -1;
  // When find_first finds nothing the whole condition is false and the method goes on: a missing
  // CONFINFO is no fault in itself.
  if (platform::find_first(h.confinfo_name) &&
      (!readable("CONFINFO", h.confinfo_name, Verdict::fault, false) ||
       !reads("CONFINFO", where(h.confinfo_name), [&] { size = confinfo_size(*d_); })))
    return;
  if (size > 0) {
    if (!reads("CONFINFO", where(h.confinfo_name), [&] { read_conference(*d_, 0); })) return;
    add(Verdict::ok, "CONFINFO", where(h.confinfo_name), "OK");
    // Copied from conference 0 because total_calls reads the message base named in the host state.
    h.message_base = h.conference.message_base();
    if (h.message_base.empty()) {
      add(Verdict::warning, "message base", "CONFINFO conference 0",
          "names none: the caller count shows 0");
      return;
    }
    if (readable("message base", h.message_base, Verdict::fault, false) &&
        reads("message base", where(h.message_base), [&] { total_calls(*d_); }))
      add(Verdict::ok, "message base", where(h.message_base), "OK");
    return;
  }
  // The call waits for another node's CONFINFO only when it can be built.
  if (h.pcb.conference_file.empty()) {
    add(Verdict::fault, "conference names", "PCBOARD.DAT line 31", "names no file");
  } else if (readable("conference names", h.pcb.conference_file, Verdict::fault, false)) {
    if (names_hold_a_conference(*d_)) {
      add(Verdict::ok, "conference names", where(h.pcb.conference_file), "OK");
      // Only a warning, as the door can build the file from the names.
      add(Verdict::warning, "CONFINFO", where(h.confinfo_name),
          std::string(size < 0 ? "not there" : "empty") +
              ": the first caller waits ten seconds while the door builds it");
    } else
      add(Verdict::fault, "conference names", where(h.pcb.conference_file),
          "holds no conference, so no CONFINFO can be built from it; put the host's conference "
          "names back");
  }
  // An EXTUSER that is already there is left alone. No `lost` text is given for either file, so
  // being unable to make them is a fault.
  if (!platform::find_first(h.ext_user_name)) appendable("EXTUSER", h.ext_user_name);
  appendable("CONFINFO", h.confinfo_name);
}

int SetupCheck::run() {
  // A start needs at least two words. The usage goes to standard error, and 2 keeps this apart
  // from a check that found faults.
  if (words_.size() < 2) {
    platform::write_standard(platform::StdStream::error, usage_lines());
    return 2;
  }
  CheckContext& d = *d_;
  // Must come before everything that reads d.host, since it sets the context up from the words.
  door_init(d, words_);
  d.util.retry_count = 1;  // nothing to wait for: the first answer is the answer
  HostState& h = d.host;
  // Set before any step, because nearly all of them branch on it. Only the last word counts, and
  // only in capitals.
  h.local_mode = words_.back() == "LOCAL";

  settings();
  if (h.local_mode) sysop_console();
  door_directory();
  if (h.from_drop_file())
    drop_host();
  else
    host_tree();
  // Depends on the reading above: without the host's configuration the port is unknown, and a
  // verdict on the line would only add a false fault.
  if (h.pcboard_read) caller_line();
  door_files();
  if (h.pcboard_read && !h.from_drop_file()) conferences();

  // Gathered whole and written in one go, after all steps are done.
  std::string out;
  // Host files may hold anything: their text reaches the sysop's terminal
  // as text.
  for (const std::string& line : lines_) out += terminal_text(line) + "\n";
  // One fault and two warnings end as "A call would not start: 1 fault above; 2 warnings."
  if (faults_ == 0)
    out += "A call would start";
  else
    out += "A call would not start: " + std::to_string(faults_) + " fault" +
           (faults_ == 1 ? "" : "s") + " above";
  if (warnings_ > 0)
    out += "; " + std::to_string(warnings_) + " warning" + (warnings_ == 1 ? "" : "s");
  out += ".\n";
  platform::write_standard(platform::StdStream::output, out);
  return faults_ == 0 ? 0 : 1;
}

}  // namespace

int check_setup(const std::vector<std::string>& args) {
  // Drops the first word, "--check", so args must hold at least that one.
  std::vector<std::string> words(args.begin() + 1, args.end());
  std::string mount_table = kDefaultMountTable;
  auto refuse = [](const std::string& why) {
    platform::write_standard(platform::StdStream::error, "wallnote --check: " + why + "\n");
    return 2;
  };
  // The wider prefix test lets a misspelt form such as "--mountinfox" in here; none of the
  // branches takes it, and it is refused below as an unknown option.
  if (!words.empty() && words[0].starts_with("--mountinfo")) {
    if (words[0].starts_with("--mountinfo=")) {
      // 12 is the length of "--mountinfo=", so the rest of the word is the file name.
      mount_table = words[0].substr(12);
      words.erase(words.begin());
    } else if (words[0] == "--mountinfo" && words.size() > 1) {
      // Copied out before the erase, which removes both the option and its file.
      mount_table = words[1];
      words.erase(words.begin(), words.begin() + 2);
    } else if (words[0] == "--mountinfo") {
      return refuse("--mountinfo names no file");
    }
    // A table that is not one would call every file local without a word.
    if (const std::string why = platform::mount_table_problem(mount_table); !why.empty())
      return refuse("--mountinfo: " + why);
  }
  // The host's words never start with "--": such a word is an option the
  // check does not know.
  if (!words.empty() && words[0].starts_with("--"))
    return refuse("unknown option " + words[0] + " (--mountinfo FILE is the one option)");
  // By now the words are the host's alone, and run()'s result is the exit code.
  return SetupCheck(std::move(words), std::move(mount_table)).run();
}

}  // namespace wn
