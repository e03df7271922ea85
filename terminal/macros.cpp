#include "terminal/macros.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/conference.h"
#include "host/door_file.h"
#include "host/user_record.h"
#include "terminal/call_clock.h"
#include "terminal/colour.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/terminal_context.h"
#include "util/dates.h"
#include "util/mbf.h"
#include "util/numbers.h"
#include "util/strings.h"

namespace wn {

// clang-format off
constexpr std::array<std::string_view, kMacroCount> kMacroNames = {
    "$DISP-",      "$2$",         "$3$",          "$4$",          "$5W$",        "$6W$",
    "$7L$",        "$8S$",        "$C$",          "$B$",          "$N$",         "$R$",
    "$@$",         "$FIRST$",     "$SCRATCH$",    "$MAIL$",       "$SYSOP$",     "$NAME$",
    "$CONF$",      "$TIME$",      "$NODE$",       "$CONFNUM$",    "@BOARDNAME@", "@BYTELIMIT@",
    "@BYTESLEFT@", "@CITY@",      "@DATAPHONE@",  "@DAYBYTES@",   "@DLBYTES@",   "@DLFILES@",
    "@EXPDATE@",   "@FIRST@",     "@HOMEPHONE@",  "@INCONF@",     "@LASTDATEON@", "@LASTTIMEON@",
    "@NUMCALLS@",  "@NUMTIMESON@", "@SECURITY@",  "@SYSDATE@",    "@SYSTIME@",   "@TIMELEFT@",
    "@TIMELIMIT@", "@TIMEUSED@",  "@UPBYTES@",    "@UPFILES@",    "@USER@",      "$LASTMSGNO$",
    "$MSGCOUNT$",  "$YES$",       "$NO$",         "@EVENT@",      "$RED$",       "$GREEN$",
    "$YELLOW$",    "$BLUE$",      "$MAGENTA$",    "$CYAN$",       "$WHITE$",     "$GRAY$",
    "$DEFAULT$",   "@CLS@",       "$CLREOL$",     "$NONSTOP$",    "@MORE@",      "@WAIT@",
    "$IFMEMBER-",  "$PLAY$",      "@X",           "@BEEP@",       "@BPS@",
};
// clang-format on

namespace {

constexpr size_t kMaxValue = 128;
constexpr int kMaxRestarts = 20;

// clang-format off
enum Entry : int {
  kDisp = 0, kP2, kP3, kP4, kP5W, kP6W, kP7L, kP8S, kC, kB, kN, kR, kAt, kDollarFirst,
  kScratch, kMail, kSysop, kName, kConf, kTime, kNode, kConfNum, kBoardName, kByteLimit,
  kBytesLeft, kCity, kDataPhone, kDayBytes, kDlBytes, kDlFiles, kExpDate, kAtFirst,
  kHomePhone, kInConf, kLastDateOn, kLastTimeOn, kNumCalls, kNumTimesOn, kSecurity,
  kSysDate, kSysTime, kTimeLeft, kTimeLimit, kTimeUsed, kUpBytes, kUpFiles, kUser,
  kLastMsgNo, kMsgCount, kYes, kNo, kEvent, kRed, kGreen, kYellow, kBlue, kMagenta, kCyan,
  kWhite, kGray, kDefault, kCls, kClrEol, kNonStop, kMore, kWait, kIfMember, kPlay,
  kColourCode, kBeep, kBps,
};
// clang-format on
static_assert(kBps == kMacroCount - 1);

std::string trimmed(std::string s) {
  trim_right(s);
  return s;
}
std::string number(int16_t n) { return insert_commas(int_to_text(n)); }
std::string long_number(int32_t n) { return insert_commas(long_to_text(n)); }
std::string kilobytes(const std::array<uint8_t, 8>& mbf) {
  return insert_commas(kilobytes_text(std::span<const uint8_t, 8>(mbf)));
}

// The host fact a macro shows, for those a drop-file host may not give.
std::optional<Fact> fact_of(int entry) {
  switch (entry) {
    case kCity: return Fact::city;
    case kHomePhone: return Fact::home_phone;
    case kDataPhone: return Fact::data_phone;
    case kNumTimesOn: return Fact::times_on;
    case kLastDateOn: return Fact::last_date_on;
    case kLastTimeOn: return Fact::last_time_on;
    case kExpDate: return Fact::expiry_date;
    case kUpFiles:
    case kDlFiles: return Fact::file_counts;
    case kUpBytes:
    case kDlBytes: return Fact::byte_totals;
    case kDayBytes: return Fact::day_bytes;
    case kByteLimit:
    case kBytesLeft: return Fact::byte_limit;
    case kNumCalls:
    case kMsgCount:
    case kLastMsgNo: return Fact::call_count;
    case kConf:
    case kConfNum:
    case kInConf: return Fact::conference;
    case kEvent: return Fact::event;
    case kSysop: return Fact::sysop_name;
    case kBoardName: return Fact::board_name;
    default: return std::nullopt;
  }
}

// The message parameters a stop or a prompt gives.
std::optional<std::string> parameter_value(const MessageParams& p, int entry) {
  switch (entry) {
    case kP2: return p.p2;
    case kP3: return p.p3;
    case kP4: return p.p4;
    case kP5W: return insert_commas(word_to_text(p.p5w));
    case kP6W: return insert_commas(word_to_text(p.p6w));
    case kP7L: return long_number(p.p7l);
    case kP8S: return insert_commas(mbf_single_to_text(std::span<const uint8_t, 4>(p.p8s)));
    default: return std::nullopt;
  }
}

// What the host and its files say of the call, the board and the line.
std::optional<std::string> host_value(TerminalContext& d, int entry) {
  const HostState& h = d.host;
  switch (entry) {
    case kC:
    case kBps: return connect_speed_text(h);
    case kB: return trimmed(h.dte_text.empty() ? h.door_file.dte_speed() : h.dte_text);
    case kN: return number(static_cast<int16_t>(h.port_number));
    case kR: return h.result_file;
    case kAt: return "@" + h.system_dir + "\\$DOOR.NAM";
    case kDollarFirst:
    case kAtFirst: return h.caller_first_name;
    case kScratch: return h.scratch_name;
    case kMail: return h.mail_name;
    case kName:
    case kUser: return h.caller_full_name;
    case kSysop:
      if (!h.pcboard_read) return std::nullopt;
      return trimmed(h.pcb.sysop_name);
    case kNode:
      if (!h.pcboard_read) return std::nullopt;
      return trimmed(h.pcb.node_text);
    case kBoardName:
      if (!h.pcboard_read) return std::nullopt;
      return trimmed(h.pcb.board_name);
    case kConfNum: return number(h.current_conference);
    case kInConf: return h.conference.name();
    case kNumCalls: return long_number(total_calls(d));
    case kSecurity: return number(h.security);
    case kLastMsgNo: return long_number(0);
    case kMsgCount:
      return insert_commas(
          mbf_single_to_text(std::span<const uint8_t, 4>(h.message_header.data() + 8, 4)));
    case kEvent: return h.pcb.event_time;
    case kPlay: return h.home_dir;
    default: return std::nullopt;
  }
}

// The caller's record and what the door file allows them.
std::optional<std::string> caller_value(TerminalContext& d, int entry) {
  const DoorFile& df = d.host.door_file;
  const UserRecord& u = d.host.user;
  switch (entry) {
    case kConf: return number(u.conf_shown());
    case kTime:
    case kTimeLeft: return number(df.minutes_left());
    case kTimeLimit: return number(df.minutes_allowed());
    case kTimeUsed: return number(minutes_used(d.clock, df));
    case kByteLimit:
      if (df.k_allowed() == 32767) return "Unlimited";
      return insert_commas(long_to_text(df.k_allowed()) + "k");
    case kBytesLeft:
      if (df.k_allowed() == 32767) return "Unlimited";
      return insert_commas(word_to_text(static_cast<uint16_t>(k_bytes_left(df, u))) + "k");
    case kCity: return trimmed(u.city());
    case kDataPhone: return trimmed(u.data_phone());
    case kHomePhone: return trimmed(u.home_phone());
    case kDayBytes: return kilobytes(u.day_bytes());
    case kDlBytes: return kilobytes(u.total_dl_bytes());
    case kDlFiles: return number(u.downloads());
    case kUpBytes: return kilobytes(u.total_ul_bytes());
    case kUpFiles: return number(u.uploads());
    case kExpDate: return yymmdd_to_date_text(u.expiry_date());
    case kLastDateOn: return yymmdd_to_date_text(u.last_date_on());
    case kLastTimeOn: return u.last_time_on();
    case kNumTimesOn: return number(u.times_on());
    default: return std::nullopt;
  }
}

// Words, colours, screen controls and the clock: nothing of the call.
std::optional<std::string> fixed_value(TerminalContext& d, int entry) {
  switch (entry) {
    case kYes: return "YES";
    case kNo: return "NO";
    case kRed: return named_colour(d, 1);
    case kGreen: return named_colour(d, 2);
    case kYellow: return named_colour(d, 3);
    case kBlue: return named_colour(d, 4);
    case kMagenta: return named_colour(d, 5);
    case kCyan: return named_colour(d, 6);
    case kWhite: return named_colour(d, 7);
    case kGray: return named_colour(d, 8);
    case kDefault: return named_colour(d, 0);
    case kCls: return std::string("\x1b[2J\f\r \r");
    case kClrEol: return std::string("\x1b[K");
    case kSysDate: return date_text(d.clock);
    case kSysTime: return time_text(d.clock);
    default: return std::nullopt;
  }
}

// The handler of a macro whose value is a text: nullopt leaves the macro in
// the text as written. Each entry is one group's.
std::optional<std::string> value_of(TerminalContext& d, int entry) {
  if (auto fact = fact_of(entry); fact && d.host.lacks(*fact)) return std::string();
  if (auto v = parameter_value(d.util.params, entry)) return v;
  if (auto v = host_value(d, entry)) return v;
  if (auto v = caller_value(d, entry)) return v;
  return fixed_value(d, entry);
}

// The entries whose values are text the door did not write: what the
// caller chose (at sign-up on the host, or as the host's drop file gives
// it) and what else the host's files hold (the event time, the last time
// on, the speeds, the board's and sysop's names, the conference). Each is
// put in as data, never read again as a macro or a colour code, as the
// message parameters never are, and with its control characters shown as
// '?'.
bool is_callers_text(int entry) {
  switch (entry) {
    case kDollarFirst:
    case kName:
    case kCity:
    case kDataPhone:
    case kAtFirst:
    case kHomePhone:
    case kUser:
    case kC:
    case kB:
    case kBps:
    case kSysop:
    case kNode:
    case kBoardName:
    case kExpDate:
    case kInConf:
    case kLastDateOn:
    case kLastTimeOn:
    case kEvent: return true;
    default: return false;
  }
}

// The work string, with the spans a caller's text put in marked: every
// search passes over a match that takes in a marked byte, so a caller's
// text is never read as a name or a code, nor joins the text around it
// into one. Without marked spans it is the plain string.
class WorkText {
 public:
  explicit WorkText(std::string s) : text_(std::move(s)) {}
  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }
  size_t size() const { return text_.size(); }
  char operator[](size_t i) const { return text_[i]; }
  bool marked(size_t i) const { return takes_marked(i, 1); }

  // The first unmarked occurrence of name at or after from.
  size_t find(std::string_view name, size_t from = 0) const {
    size_t at = text_.find(name, from);
    while (at != std::string::npos && takes_marked(at, name.size())) at = text_.find(name, at + 1);
    return at;
  }
  // Replaces len characters at pos, none of them marked (each was found
  // unmarked), with `with`, marked when it is a caller's text.
  void replace(size_t pos, size_t len, std::string_view with, bool mark) {
    text_.replace(pos, len, with);
    for (Span& s : spans_) {
      if (s.begin >= pos + len) {
        s.begin = s.begin - len + with.size();
        s.end = s.end - len + with.size();
      }
    }
    if (mark && !with.empty()) spans_.push_back({pos, pos + with.size()});
  }
  void erase(size_t pos, size_t len) { replace(pos, len, {}, false); }
  void set(size_t i, char c) { text_[i] = c; }
  void cut(size_t n) {
    if (text_.size() <= n) return;
    text_.resize(n);
    for (Span& s : spans_) s.end = std::min(s.end, n);
  }

 private:
  struct Span {
    size_t begin, end;
  };
  bool takes_marked(size_t pos, size_t len) const {
    for (const Span& s : spans_)
      if (pos < s.end && s.begin < pos + len) return true;
    return false;
  }
  std::string text_;
  std::vector<Span> spans_;
};

// replace_text on the work string: the first unmarked occurrence of name,
// searched again from the start, at most 10 times, the result cut at 255.
void replace_in(WorkText& work, std::string_view name, std::string_view value, bool mark) {
  name = name.substr(0, kMaxValue);
  value = value.substr(0, kMaxValue);
  work.cut(kMaxString);
  if (name.empty()) return;
  for (int i = 0; i < 10; ++i) {
    const size_t at = work.find(name);
    if (at == std::string::npos) break;
    work.replace(at, name.size(), value, mark);
    work.cut(kMaxString);
  }
}

// Membership of conference n: the top bit of the first byte of its entry in
// the caller's extended record. Without that record the caller is no member.
bool is_member(const TerminalContext& d, int32_t n) {
  const size_t at = 119 + 5 * static_cast<size_t>(n);
  return at < d.host.ext_record.size() && (d.host.ext_record[at] & 0x80) != 0;
}

// $IFMEMBER-<number><closing character>: the number and the closing
// character leave the text; the name becomes "YES" or "NO ". Out of range
// the name stays; false then.
bool if_member(TerminalContext& d, WorkText& work, size_t pos) {
  const std::string_view name = kMacroNames[kIfMember];
  const size_t after = pos + name.size();
  int32_t n = 0;
  // A caller's text is never part of it: not a digit of the number, not
  // its closing character.
  while (after < work.size() && !work.marked(after) && work[after] >= '0' && work[after] <= '9') {
    if (n <= 99999) n = n * 10 + (work[after] - '0');
    work.erase(after, 1);
  }
  if (after < work.size() && !work.marked(after)) work.erase(after, 1);
  if (n < 0 || n > d.host.highest_conference) return false;
  // Only this occurrence: the others keep their own numbers.
  work.replace(pos, name.size(), is_member(d, n) ? "YES" : "NO ", false);
  work.cut(kMaxString);
  return true;
}

// The first $IFMEMBER- after the `skip` that were left standing.
size_t find_if_member(const WorkText& work, int skip) {
  const std::string_view name = kMacroNames[kIfMember];
  size_t pos = work.find(name);
  for (; skip > 0 && pos != std::string::npos; --skip) pos = work.find(name, pos + 1);
  return pos;
}

// The entries a work string may hold: those whose first two characters
// occur in it. The others cannot match, so the scan passes over them.
class EntrySet {
 public:
  constexpr void add(size_t e) { bits_[e / 64] |= uint64_t{1} << (e % 64); }
  constexpr EntrySet& operator|=(const EntrySet& o) {
    bits_[0] |= o.bits_[0];
    bits_[1] |= o.bits_[1];
    return *this;
  }
  constexpr EntrySet& operator&=(const EntrySet& o) {
    bits_[0] &= o.bits_[0];
    bits_[1] &= o.bits_[1];
    return *this;
  }
  bool contains(size_t e) const { return (bits_[e / 64] >> (e % 64)) & 1; }
  // The first entry from i on, or kMacroCount.
  int next(int i) const {
    for (auto w = static_cast<size_t>(i) / 64; w < 2; ++w) {
      uint64_t rest = bits_[w];
      if (w == static_cast<size_t>(i) / 64) rest &= ~uint64_t{0} << (static_cast<size_t>(i) % 64);
      if (rest != 0) return static_cast<int>(w * 64) + std::countr_zero(rest);
    }
    return kMacroCount;
  }

 private:
  std::array<uint64_t, 2> bits_{};
};
static_assert(kMacroCount <= 128);

// Entries by their first two characters ("$" or "@", then any byte).
constexpr std::array<std::array<EntrySet, 256>, 2> kEntriesByLead = [] {
  std::array<std::array<EntrySet, 256>, 2> t{};
  for (size_t e = 0; e < kMacroCount; ++e) {
    const std::string_view name = kMacroNames[e];
    t[name[0] == '$' ? 0 : 1][static_cast<uint8_t>(name[1])].add(e);
  }
  return t;
}();

EntrySet entries_in(std::string_view work) {
  EntrySet set;
  for (size_t i = 0; i + 1 < work.size(); ++i) {
    if (work[i] == '$')
      set |= kEntriesByLead[0][static_cast<uint8_t>(work[i + 1])];
    else if (work[i] == '@')
      set |= kEntriesByLead[1][static_cast<uint8_t>(work[i + 1])];
  }
  return set;
}

void remove_all(WorkText& work, std::string_view name) {
  while (work.find(name) != std::string::npos) replace_in(work, name, "", false);
}

// Converts the colour codes of the work string from the "@X" found at pos
// on; an ill-formed code, or one whose digits a caller's text put in, gets
// a lower-case "x" and ends the scan. Without `colours` a code still sets
// the current colour but leaves no bytes.
void convert_codes(TerminalContext& d, WorkText& work, size_t pos, bool colours) {
  auto digit = [&](size_t i) { return !work.marked(i) && is_colour_code_digit(work[i]); };
  while (pos != std::string::npos && pos + 1 < work.size()) {
    if (pos + 3 < work.size() && digit(pos + 2) && digit(pos + 3)) {
      const std::string code = work.text().substr(pos, 4);
      std::string seq = colour_code_sequence(d, code);
      if (!colours) seq.clear();
      replace_in(work, code, seq, false);
      // The sequence holds no "@X"; what follows it is unseen.
      pos = work.find("@X", std::min(pos + seq.size(), work.size()));
    } else {
      work.set(pos + 1, 'x');
      return;
    }
  }
}

bool is_colour_name(int entry) { return entry >= kRed && entry <= kDefault; }

// Runs the handler of the entry found at pos.
void run_entry(TerminalContext& d, WorkText& work, int entry, size_t pos, int& if_member_left,
               bool colours) {
  const std::string_view name = kMacroNames[static_cast<size_t>(entry)];
  switch (entry) {
    case kNonStop: d.out.line_count = kLineNonStop; break;
    case kMore: force_more(d); break;
    case kWait: press_enter(d); break;
    case kBeep: beep(d); break;
    case kIfMember:
      if (!if_member(d, work, pos)) ++if_member_left;
      return;
    case kColourCode: convert_codes(d, work, pos, colours); return;
    default: {
      std::optional<std::string> value = value_of(d, entry);
      if (!value) return;
      if (value->size() > kMaxValue) value->resize(kMaxValue);
      if (!colours && is_colour_name(entry)) value->clear();
      const bool callers = is_callers_text(entry);
      if (callers) replace_control_chars(*value);
      replace_in(work, name, *value, callers);
      if (entry == kCls) d.out.line_count = 1;
      if (entry == kCls || entry == kClrEol) remove_all(work, name);
      return;
    }
  }
  remove_all(work, name);
}

// What a caller's text may use: colours, the viewer's own values, and the
// board's name, date and time.
constexpr std::array<bool, kMacroCount> kCallerAllowed = [] {
  std::array<bool, kMacroCount> a{};
  for (int e :
       {kC,          kDollarFirst, kName,      kConf,      kTime,      kNode,       kConfNum,
        kBoardName,  kByteLimit,   kBytesLeft, kCity,      kDataPhone, kDayBytes,   kDlBytes,
        kDlFiles,    kExpDate,     kAtFirst,   kHomePhone, kInConf,    kLastDateOn, kLastTimeOn,
        kNumTimesOn, kSecurity,    kSysDate,   kSysTime,   kTimeLeft,  kTimeLimit,  kTimeUsed,
        kUpBytes,    kUpFiles,     kUser,      kRed,       kGreen,     kYellow,     kBlue,
        kMagenta,    kCyan,        kWhite,     kGray,      kDefault,   kColourCode, kBps})
    a[static_cast<size_t>(e)] = true;
  return a;
}();

constexpr EntrySet kEveryEntry = [] {
  EntrySet set;
  for (size_t e = 0; e < kMacroCount; ++e) set.add(e);
  return set;
}();
constexpr EntrySet kCallerEntries = [] {
  EntrySet set;
  for (size_t e = 0; e < kMacroCount; ++e)
    if (kCallerAllowed[e]) set.add(e);
  return set;
}();

void expand_by_table(TerminalContext& d, std::string& s, const EntrySet& allowed, bool colours);

// The texts expand needs no table for: true when s is done.
bool expand_quickly(TerminalContext& d, std::string& s, const EntrySet& allowed, bool colours) {
  if (s.size() > kMaxString) s.resize(kMaxString);
  if (std::ranges::none_of(s, [](char c) { return c == '$' || c == '@'; })) return true;
  // Trace lines go to the capture file as they are.
  if (d.capture.on && d.host.door_file.primary[DoorFile::kLanguage] != ' ' && s.front() == '{')
    return true;
  return colours && allowed.contains(kColourCode) && convert_plain_colour_codes(d, s);
}

// `colours`: the colour codes and names put their sequences into the text.
void expand(TerminalContext& d, std::string& s, const EntrySet& allowed, bool colours) {
  if (!expand_quickly(d, s, allowed, colours)) expand_by_table(d, s, allowed, colours);
}

// The table in its order, from entry 4, back to 4 after each replacement,
// then entries 0 to 3.
void expand_by_table(TerminalContext& d, std::string& s, const EntrySet& allowed, bool colours) {
  WorkText work(s.substr(0, kMaxString));
  int restarts = 1;
  // An out-of-range $IFMEMBER- stays as written; the restarts pass over it
  // rather than reading the text after it as another number.
  int if_member_left = 0;
  EntrySet may_hold = entries_in(work.text());
  may_hold &= allowed;
  auto step = [&](int& i) {
    const std::string_view name = kMacroNames[static_cast<size_t>(i)];
    const size_t pos = i == kIfMember ? find_if_member(work, if_member_left) : work.find(name);
    if (pos == std::string::npos) return;
    run_entry(d, work, i, pos, if_member_left, colours);
    may_hold = entries_in(work.text());
    may_hold &= allowed;
    if (i > 4 && restarts < kMaxRestarts) {
      ++restarts;
      i = 3;
    }
  };
  // Entries the text cannot hold are passed over.
  for (int i = may_hold.next(4); i < kMacroCount; i = may_hold.next(i + 1)) step(i);
  for (int i = may_hold.next(0); i <= 3; i = may_hold.next(i + 1)) step(i);
  s = work.take();
}

}  // namespace

void expand_macros(TerminalContext& d, std::string& s) { expand(d, s, kEveryEntry, true); }

bool expand_plain_macros(TerminalContext& d, std::string& s) {
  return expand_quickly(d, s, kEveryEntry, true);
}

void expand_macros_by_table(TerminalContext& d, std::string& s) {
  if (s.size() > kMaxString) s.resize(kMaxString);
  expand_by_table(d, s, kEveryEntry, true);
}

void expand_caller_macros(TerminalContext& d, std::string& s) {
  expand(d, s, kCallerEntries, true);
}

void expand_log_macros(TerminalContext& d, std::string& s) { expand(d, s, kEveryEntry, false); }

}  // namespace wn
