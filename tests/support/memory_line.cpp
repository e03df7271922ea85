#include "tests/support/memory_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace wn::test {
namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

void MemoryLine::run_on(platform::Clock& clock) {
  clock_ = &clock;
  start_ms_ = clock_ms();
}

int64_t MemoryLine::clock_ms() const {
  if (!clock_) return 0;
  const platform::DosDateTime t = clock_->now();
  const int64_t day = days_from_civil(t.year, t.month, t.day);
  return ((day * 24 + t.hour) * 60 + t.minute) * 60'000 + t.second * 1000 + t.hundredths * 10;
}

int64_t MemoryLine::now_ms() const { return clock_ms() - start_ms_; }

void MemoryLine::type_after(int64_t after_ms, std::string_view keys) {
  if (keys.empty() || hung_up_ || caller_gone_) return;
  const int64_t at = now_ms() + std::max<int64_t>(after_ms, 0);
  auto later = std::upper_bound(arrivals_.begin(), arrivals_.end(), at,
                                [](int64_t t, const Arrival& a) { return t < a.at_ms; });
  arrivals_.insert(later, Arrival{at, std::string(keys)});
}

size_t MemoryLine::unread() const {
  const int64_t now = now_ms();
  size_t n = 0;
  for (const Arrival& a : arrivals_)
    if (a.at_ms <= now) n += a.bytes.size();
  return n;
}

bool MemoryLine::input_now() const {
  return !arrivals_.empty() && arrivals_.front().at_ms <= now_ms();
}

std::string MemoryLine::take_sent() {
  std::string fresh = sent_.substr(taken_);
  taken_ = sent_.size();
  return fresh;
}

std::string MemoryLine::sent_by(int64_t at_ms) const {
  size_t end = 0;
  for (const Write& w : writes_)
    if (w.at_ms <= at_ms) end = w.end;
  return sent_.substr(0, end);
}

void MemoryLine::stop_reading(size_t still_takes) {
  reading_ = false;
  room_limit_ = still_takes;
  unread_out_ = 0;
}

void MemoryLine::read_on() {
  reading_ = true;
  room_limit_ = kNoLimit;
  unread_out_ = 0;
}

void MemoryLine::read_in_pieces(size_t bytes) {
  reading_ = true;
  room_limit_ = bytes;
  unread_out_ = 0;
}

void MemoryLine::hang_up() {
  // The door learns it as from a real line: at its next look at the
  // carrier, wait or write, or a read that finds nothing left.
  caller_gone_ = true;
  // What has not arrived yet never will.
  const int64_t now = now_ms();
  std::erase_if(arrivals_, [now](const Arrival& a) { return a.at_ms > now; });
}

int MemoryLine::open(const LineChoice& choice) {
  name_ = choice.name;
  open_ = true;
  hung_up_ = false;  // as a real line's next open, which starts afresh
  return 0;
}

void MemoryLine::close() { open_ = false; }

void MemoryLine::notice_caller_gone() {
  if (open_ && caller_gone_) hung_up_ = true;
}

bool MemoryLine::carrier() {
  notice_caller_gone();
  return open_ && !hung_up_ && (!modem_lines_ || dcd_);
}

size_t MemoryLine::read(uint8_t* buf, size_t n) {
  if (!open_) return 0;
  const int64_t now = now_ms();
  size_t got = 0;
  while (got < n && !arrivals_.empty() && arrivals_.front().at_ms <= now) {
    std::string& bytes = arrivals_.front().bytes;
    const size_t k = std::min(n - got, bytes.size());
    std::memcpy(buf + got, bytes.data(), k);
    got += k;
    bytes.erase(0, k);
    if (bytes.empty()) arrivals_.pop_front();
  }
  if (got > 0) idle_waits_ = 0;
  if (got == 0) notice_caller_gone();  // the end of what the caller sent
  return got;
}

size_t MemoryLine::write(const uint8_t* buf, size_t n) {
  notice_caller_gone();
  if (!open_ || hung_up_) return n;  // into the void
  const size_t take = std::min(n, room());
  if (take == 0) return 0;
  if (room_limit_ != kNoLimit) unread_out_ += take;
  sent_.append(reinterpret_cast<const char*>(buf), take);
  writes_.push_back(Write{now_ms(), sent_.size()});
  idle_waits_ = 0;
  return take;
}

void MemoryLine::set_dtr(bool on) {
  dtr_ = on;
  // Without modem lines the line is a socket's: lowering DTR shuts it.
  if (!on && open_ && !modem_lines_) hung_up_ = caller_gone_ = true;
}

void MemoryLine::wait(int timeout_ms, bool want_output, bool want_input) {
  note_idle_wait();  // until a byte moves, every wait counts
  notice_caller_gone();
  const bool live = open_ && !hung_up_;
  if (live && want_input && input_now()) return;
  if (live && want_output) {
    if (room() > 0) return;
    if (reading_) {
      unread_out_ = 0;  // the caller read what was there
      return;
    }
  }
  // Nothing now: the time passes, up to the next byte the script brings.
  int64_t until = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  if (live && want_input && !arrivals_.empty())
    until = until < 0 ? arrivals_.front().at_ms : std::min(until, arrivals_.front().at_ms);
  // The clock counts in hundredths: a step shorter than that still moves it.
  if (clock_ && clock_->is_set() && until > now_ms())
    clock_->advance_ms((until - now_ms() + 9) / 10 * 10);
}

void MemoryLine::note_idle_wait() {
  if (++idle_waits_ < kIdleWaitLimit) return;
  ADD_FAILURE() << "the door kept waiting on the line for what the script never brings";
  hung_up_ = true;
  idle_waits_ = 0;
}

}  // namespace wn::test
