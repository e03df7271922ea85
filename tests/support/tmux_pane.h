#pragma once
// A program on a real terminal: a tmux pane of a tmux server of the test's
// own (its socket in the test's directory), 80x25. Keys in, the screen as
// tmux shows it out; the server goes with the Pane.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace wn::test {

// What a shell command writes on its standard output.
inline std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class Pane {
 public:
  explicit Pane(const std::string& dir)
      : tmux_("env -u TMUX tmux -f /dev/null -S '" + dir + "/tmux.sock' ") {}
  ~Pane() { command_output(tmux_ + "kill-server 2>/dev/null"); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  // Runs the bash script in the pane.
  bool start(const std::string& script) {
    command_output(tmux_ + "new-session -d -x 80 -y 25 -s door 'bash " + script + "'");
    return command_output(tmux_ + "has-session -t door 2>&1").empty();
  }
  void keys(const std::string& names) { command_output(tmux_ + "send-keys -t door " + names); }
  void type(const std::string& text) {
    command_output(tmux_ + "send-keys -t door -l '" + text + "'");
  }
  // The screen, and `history` rows scrolled off above it.
  std::string screen(int history = 0) {
    return command_output(tmux_ + "capture-pane -p -t door" +
                          (history > 0 ? " -S -" + std::to_string(history) : std::string()));
  }
  // Row n (from 1) of the screen.
  std::string row(int n) {
    std::string all = screen();
    size_t at = 0;
    for (int i = 1; i < n && at != std::string::npos; ++i)
      at = all.find('\n', at) == std::string::npos ? std::string::npos : all.find('\n', at) + 1;
    if (at == std::string::npos) return {};
    return all.substr(at, all.find('\n', at) - at);
  }
  // Waits until the screen shows `text`.
  bool shows(const std::string& text, std::chrono::seconds wait = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < end) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  std::string tmux_;
};

}  // namespace wn::test
