#pragma once
// A scratch directory that is the current directory for one test, where
// WALLNOTE.DAT lives, and small helpers to write and read the wall file.

#include <string>
#include <vector>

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

}  // namespace wn::test
