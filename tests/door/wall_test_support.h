#pragma once
// A scratch directory that is the current directory for one test, where
// WALLNOTE.DAT lives, and small helpers to write and read the wall file.

#include <string>
#include <vector>

#include "door/door.h"
#include "tests/util/scratch_dir.h"

namespace wn::test {

// The wall tests take the shared scratch directory under their own name.
using ScratchDirectory = ScratchDir;

// "line 1" .. "line n", each with CR LF.
inline std::string numbered_lines(int first, int last) {
  std::string s;
  for (int i = first; i <= last; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

inline std::vector<std::string> numbered(int first, int last) {
  std::vector<std::string> v;
  for (int i = first; i <= last; ++i) v.push_back("line " + std::to_string(i));
  return v;
}

// Every row of the local screen, trimmed, one line each.
inline std::string screen_text(const Door& d) {
  std::string out;
  for (int r = 1; r <= 25; ++r) out += d.screen.row_trimmed(r) + "\n";
  return out;
}

}  // namespace wn::test
