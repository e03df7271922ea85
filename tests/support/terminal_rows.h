// The screen a terminal shows for a stream of bytes, as the terminal
// emulator pyte renders it (tests/support/utf8_terminal.py): what a person
// at that terminal sees, whatever updates the stream took to draw it.

#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace wn::test {

// One string a row, 80 columns by 25 rows, trailing blanks removed; empty
// when the renderer could not run.
inline std::vector<std::string> terminal_rows(const std::string& bytes) {
  char name[] = "/tmp/wn-screen-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return {};
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  std::vector<std::string> rows;
  const std::string command =
      "/usr/bin/python3 " + std::string(WN_SOURCE_DIR) + "/tests/support/utf8_terminal.py " + name;
  if (FILE* p = written ? popen(command.c_str(), "r") : nullptr) {
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
      std::string row(line);
      if (!row.empty() && row.back() == '\n') row.pop_back();
      rows.push_back(row);
    }
    pclose(p);
  }
  unlink(name);
  return rows;
}

}  // namespace wn::test
