#pragma once
// The wall: WALLNOTE.DAT, one wallnote a line (CR LF), oldest first; the
// table of the newest wall_size of them held for this call; the wall screen
// and the "|" colour shorthand wallnotes may use.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/strings.h"

namespace wn {
struct Door;
class DoorConfig;

inline constexpr std::string_view kWallFileName = "WALLNOTE.DAT";

// wall_size as the table can hold it: below 0 counts as 0, above 39 as 39
// (one slot must stay free for a new wallnote).
int wall_limit(const DoorConfig& config);

// Reads the newest wall_limit lines of WALLNOTE.DAT into the wall, oldest
// first, and sets wall_count. A missing file is an empty wall; a failure to
// open or read it is the run-time I/O error stop.
void load_wall(Door& d);

// The heading (block bars around the board's name, or a plain box for
// callers without graphics) and every wallnote in quotes, or the empty-wall
// line.
void display_wall(Door& d);

// Every "|" followed by one or two decimal digits becomes the "@X" code of
// that attribute number (|9 -> @X09, |31 -> @X1F); the result is cut at 255.
std::string pipe_codes(std::string_view text);

// n as two upper-case hexadecimal digits (the low byte of n).
std::string hex_pair(int n);

// Splits the bytes of a wall file into lines the way the door reads them:
// LF ends a line, CR is dropped, Ctrl-Z ends the file, a line keeps its
// first 255 characters, and a last line without a line end still counts.
class WallLineSplitter {
 public:
  // Calls on_line(std::string_view) for each line completed by `bytes`.
  // Returns false once the end of the text (Ctrl-Z) is reached.
  template <class OnLine>
  bool feed(std::string_view bytes, OnLine&& on_line) {
    for (char c : bytes) {
      if (ended_) return false;
      if (c == '\n') {
        on_line(std::string_view(line_));
        line_.clear();
        open_ = false;
      } else if (c == '\x1a') {
        ended_ = true;
      } else if (c != '\r') {
        open_ = true;
        if (line_.size() < kMaxString) line_.push_back(c);  // the rest of a line is dropped
      }
    }
    return !ended_;
  }
  // The end of the file: a line in progress is the last one.
  template <class OnLine>
  void finish(OnLine&& on_line) {
    if (open_) on_line(std::string_view(line_));
    line_.clear();
    open_ = false;
  }

 private:
  std::string line_;
  bool open_ = false;  // characters of an unfinished line have been seen
  bool ended_ = false;
};

// The newest `limit` lines of a wall file, oldest first, read through
// read(char* buffer, size_t size) in large blocks until it gives 0; the
// reader deals with its own failures (it does not return from them).
template <class Read>
std::vector<std::string> read_newest_wall_lines(int limit, Read&& read) {
  std::vector<std::string> ring(static_cast<size_t>(limit > 0 ? limit : 0));
  long count = 0;
  auto keep = [&](std::string_view line) {
    if (limit > 0) ring[static_cast<size_t>(count % limit)] = line;
    ++count;
  };
  WallLineSplitter splitter;
  // Not cleared first: a short wall file touches one page of it, not 64 KB.
  constexpr size_t kBlock = 64 * 1024;
  std::unique_ptr<char[]> buffer(new char[kBlock]);
  for (;;) {
    long got = read(buffer.get(), kBlock);
    if (got <= 0) {
      splitter.finish(keep);
      break;
    }
    if (!splitter.feed(std::string_view(buffer.get(), static_cast<size_t>(got)), keep)) break;
  }
  std::vector<std::string> newest;
  for (long i = count > limit ? count - limit : 0; i < count; ++i) {
    newest.push_back(std::move(ring[static_cast<size_t>(i % limit)]));
  }
  return newest;
}

}  // namespace wn
