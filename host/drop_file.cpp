/*
 * Turns the text of a DOOR32.SYS or DOOR.SYS into DropFacts, or names the line that made it
 * unusable. The bytes are first split into lines, then a Reader hands them out by 1-based number
 * to the function for that layout. The Reader records the first failure in the shared DropParse,
 * and later reads then give neutral values, so the layout functions run on without a check after
 * each line. Lines are views into the caller's buffer, which must stay alive during the parse; the
 * facts hold copies.
 */
#include "host/drop_file.h"

#include <optional>
#include <vector>

#include "common/line_choice.h"
#include "util/strings.h"

namespace wn {
namespace {

constexpr int kDoor32Lines = 11;
constexpr int kDoorSysUsed = 49;  // the last line read

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_text_any_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Takes unsigned digits only, so "-1" gives no number. The limit of nine digits keeps the result,
// at most 999999999, inside int32_t.
std::optional<int32_t> number_of(std::string_view s) {
  s = trimmed(s);
  if (s.empty() || s.size() > 9) return std::nullopt;
  int32_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool digits(std::string_view s, size_t from, size_t count) {
  if (s.size() < from + count) return false;
  for (size_t i = from; i < from + count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// MM/DD/YY, MM-DD-YY, or the same with a four-digit year, as YYMMDD.
std::optional<std::string> date_of(std::string_view s) {
  s = trimmed(s);
  // The length test comes first because the later tests index up to s[5]. Both separators must be
  // the same character.
  bool shape = (s.size() == 8 || s.size() == 10) && digits(s, 0, 2) && digits(s, 3, 2) &&
               digits(s, 6, s.size() - 6) && (s[2] == '/' || s[2] == '-') && s[5] == s[2];
  if (!shape) return std::nullopt;
  std::string_view year = s.substr(s.size() - 2);
  // "12-31-1999" gives "99" + "12" + "31", that is "991231".
  return std::string(year) + std::string(s.substr(0, 2)) + std::string(s.substr(3, 2));
}

// Only the first letter counts, and a blank line means no.
bool yes(std::string_view s) {
  s = trimmed(s);
  return !s.empty() && (s[0] == 'Y' || s[0] == 'y');
}

// The file's lines, up to `wanted` of them; stops at the first line that
// holds a byte no text file holds, or one too long to be a field.
struct Lines {
  std::vector<std::string_view> lines;
  int bad_line = 0;
  std::string bad;
};

// A bad line is not stored, so the result then holds exactly bad_line - 1 lines, and those before
// it stay usable.
Lines split_lines(std::string_view bytes, int wanted) {
  Lines out;
  bytes = bytes.substr(0, kDropFileMaxBytes);
  if (size_t eof = bytes.find('\x1a'); eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  while (!bytes.empty() && static_cast<int>(out.lines.size()) < wanted) {
    size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // The last line may have no line end; npos + 1 would wrap to 0, remove nothing and read the
    // same line again.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    // The CR has to go before the byte test below, which would reject it as a control character.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const int number = static_cast<int>(out.lines.size()) + 1;
    for (char c : line) {
      // Where char is signed, bytes from 128 up would be negative and fail the test; as unsigned
      // they pass, so accented names are accepted.
      auto b = static_cast<unsigned char>(c);
      if (b < 32 && c != '\t') {
        out.bad_line = number;
        out.bad = "holds bytes that are not text";
        return out;
      }
    }
    if (line.size() > kMaxString) {
      out.bad_line = number;
      out.bad = "is too long";
      return out;
    }
    out.lines.push_back(line);
  }
  return out;
}

// Typed access to the split lines by 1-based number. It keeps references to both the lines and the
// result, so they must outlive it. Asking for an absent line is itself a failure, so optional
// lines need has() first.
class Reader {
 public:
  Reader(const Lines& lines, DropParse& result) : lines_(lines), result_(result) {}

  bool failed() const { return result_.error_line != 0; }
  bool has(int n) const { return n <= static_cast<int>(lines_.lines.size()); }

  std::string_view line(int n) {
    if (failed()) return {};
    if (!has(n)) {
      fail(n, "is missing");
      return {};
    }
    return lines_.lines[static_cast<size_t>(n - 1)];
  }
  std::string text(int n) { return std::string(trimmed(line(n))); }
  int32_t number(int n) {
    std::string_view s = line(n);
    if (failed()) return 0;
    auto v = number_of(s);
    if (!v) fail(n, "is not a number");
    return v.value_or(0);
  }
  // A statistic: blank is "not given" (-1); anything else must be a number.
  int32_t count(int n) {
    std::string_view s = line(n);
    // Only a line that is present but blank gives -1 without an error; an absent one has already
    // failed in line().
    if (failed() || trimmed(s).empty()) return -1;
    return number(n);
  }
  std::string date(int n) {
    std::string_view s = line(n);
    if (failed() || trimmed(s).empty()) return {};
    auto v = date_of(s);
    if (!v) fail(n, "is not a date (MM/DD/YY)");
    return v.value_or(std::string());
  }
  std::string name(int n) {
    std::string s = text(n);
    if (!failed() && s.empty()) fail(n, "names no caller");
    return s;
  }
  void fail(int n, std::string what) {
    // The first failure stays. The layouts read their lines in rising order, so it is also the
    // lowest-numbered one.
    if (failed()) return;
    result_.error_line = n;
    result_.error = std::move(what);
  }

 private:
  const Lines& lines_;
  DropParse& result_;
};

void parse_door32(Reader& r, DropFacts& f) {
  int32_t comm = r.number(1);
  // number() never gives a negative value, so the upper bound is the only one to test before the
  // cast to CommType.
  if (!r.failed() && comm > 2) r.fail(1, "is not a comm type (0, 1 or 2)");
  f.comm = static_cast<CommType>(comm);
  // The handle becomes the line "fd:N": one no line can be would be taken
  // for a device's name. Hosts that hand nothing over write -1 (or
  // anything); that stops the door only where the handle is needed.
  std::string_view handle = trimmed(r.line(2));
  // The sign makes "-1" fail number_of, which is why it has a branch of its own below. In each of
  // the problem cases f.handle keeps its default of -1.
  if (auto n = number_of(handle); n && *n <= wn::kMaxLineDescriptor)
    f.handle = *n;
  else if (n)
    f.handle_problem = "is not a descriptor";
  else if (handle == "-1")
    f.handle_problem = "names no descriptor (-1)";
  else
    f.handle_problem = "is not a number";
  // Kept as text so the digits stay as written; the number test only validates it.
  f.baud = r.text(3);
  if (!r.failed() && !number_of(f.baud)) r.fail(3, "is not a number");
  r.line(4);    // the host's name and version
  r.number(5);  // the host's own record number
  f.real_name = r.name(6);
  f.alias = r.text(7);
  f.security = r.number(8);
  f.minutes_left = r.number(9);
  int32_t emulation = r.number(10);
  f.graphics = emulation >= 1 ? 'Y' : 'N';
  f.node = r.number(11);
  f.dte_speed = f.baud;
}

void parse_door_sys(Reader& r, DropFacts& f) {
  std::string port = r.text(1);
  if (!r.failed()) {
    std::string_view p = port;
    if (!p.empty() && p.back() == ':') p.remove_suffix(1);
    // "COM1:" has lost its colon by now, leaving "1" as the port. "COM" alone is too short and
    // fails, while "COM0:" gives 0, which means a local caller.
    auto n = p.size() > 3 && same_text_any_case(p.substr(0, 3), "COM") ? number_of(p.substr(3))
                                                                       : std::nullopt;
    if (!n) r.fail(1, "is not a port (COM0: to COM9:)");
    f.com_port = n.value_or(0);
    f.comm = f.com_port == 0 ? CommType::local : CommType::serial;
  }
  f.baud = r.text(2);
  if (!r.failed() && !number_of(f.baud)) r.fail(2, "is not a number");
  f.node = r.number(4);
  f.dte_speed = r.text(5);
  f.display = yes(r.line(6));
  f.printer = yes(r.line(7));
  f.page_bell = yes(r.line(8));
  f.caller_alarm = yes(r.line(9));
  f.real_name = r.name(10);
  f.city = r.text(11);
  f.home_phone = r.text(12);
  f.data_phone = r.text(13);
  f.security = r.number(15);
  f.times_on = r.count(16);
  f.last_date_on = r.date(17);
  f.minutes_left = r.number(19);
  std::string graphics = r.text(20);
  if (!r.failed()) {
    if (same_text_any_case(graphics, "GR") || same_text_any_case(graphics, "RIP"))
      f.graphics = 'Y';
    else if (same_text_any_case(graphics, "NG"))
      f.graphics = 'N';
    else if (same_text_any_case(graphics, "7E"))
      f.graphics = '7';
    else
      r.fail(20, "is not a graphics mode (GR, NG, 7E or RIP)");
  }
  f.page_length = r.count(21);
  f.expert = yes(r.line(22));
  f.expiry_date = r.date(25);
  f.uploads = r.count(28);
  f.downloads = r.count(29);
  f.day_k = r.count(30);
  f.k_limit = r.count(31);
  if (r.failed()) return;
  // The newer lines, each only when the host wrote that far.
  auto text_if = [&](int n) { return r.has(n) ? r.text(n) : std::string(); };
  f.sysop_name = text_if(35);
  f.alias = text_if(36);
  f.event_time = text_if(37);
  f.error_corrected = r.has(38) && yes(r.line(38));
  if (r.has(45)) {
    std::string t = r.text(45);
    // A time in another form is dropped, not treated as an error: "9:05" has four characters and
    // leaves last_time_on empty.
    if (t.size() == 5 && digits(t, 0, 2) && t[2] == ':' && digits(t, 3, 2)) f.last_time_on = t;
  }
  // These two may be absent or blank, but a line that holds something other than a number still
  // fails the parse.
  if (r.has(48)) f.upload_k = r.count(48);
  if (r.has(49)) f.download_k = r.count(49);
}

}  // namespace

DropKind drop_kind_of(std::string_view path) {
  // Either slash ends the directory part, so the name is found in DOS and Unix paths alike.
  size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (same_text_any_case(name, "door32.sys")) return DropKind::door32;
  if (same_text_any_case(name, "door.sys")) return DropKind::door_sys;
  return DropKind::none;
}

std::string_view drop_kind_name(DropKind kind) {
  switch (kind) {
    case DropKind::door32: return "DOOR32.SYS";
    case DropKind::door_sys: return "DOOR.SYS";
    default: return "";
  }
}

DropParse parse_drop_file(DropKind kind, std::string_view bytes) {
  DropParse result;
  result.facts.kind = kind;
  const int wanted = kind == DropKind::door32 ? kDoor32Lines : kDoorSysUsed;
  Lines lines = split_lines(bytes, wanted);
  Reader r(lines, result);
  if (kind == DropKind::door32)
    parse_door32(r, result.facts);
  else if (kind == DropKind::door_sys)
    parse_door_sys(r, result.facts);
  else
    r.fail(1, "is not in a known layout");
  // Reading stops at a line that is not text: when that leaves a needed
  // line missing, the unreadable line is the one to name.
  if (lines.bad_line != 0 && !result.ok() && lines.bad_line <= result.error_line) {
    result.error_line = lines.bad_line;
    result.error = lines.bad;
  }
  return result;
}

}  // namespace wn
