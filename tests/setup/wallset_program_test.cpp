// The built wallset as the sysop runs it: answers piped from a script, or
// typed at a terminal (a pty here).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "setup/setup_console.h"
#include "tests/setup/setup_test_support.h"

namespace wn::setup {
namespace {

using test::lines;
using test::read_file;
using test::Scratch;
namespace fs = std::filesystem;

const std::string kWallset = std::string(WN_BUILD_DIR) + "/wallset";

std::string no_answers(const std::string& file) {
  return lines(
      {"n", file, "Piped BBS", "10", "5", "y", "2", "n", "n", "n", "n", "away", "home", "n", "n"});
}

struct Finished {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs wallset in `dir` with `answers` on its standard input; bounded so a
// program that waits for ever fails the test instead of hanging it.
Finished run_piped(const Scratch& dir, const std::string& answers) {
  { std::ofstream(dir.file("answers"), std::ios::binary) << answers; }
  std::string command =
      "cd '" + dir.path() + "' && timeout 10 '" + kWallset + "' < answers > out 2> err";
  int status = std::system(command.c_str());
  Finished f;
  f.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  f.out = read_file(dir.file("out"));
  f.err = read_file(dir.file("err"));
  return f;
}

// --help and --version answer at once: no question is asked, no file made,
// even with answers waiting on standard input.
TEST(WallsetProgram, HelpAndVersionAskNothing) {
  for (const char* word : {"--help", "--version"}) {
    SCOPED_TRACE(word);
    Scratch dir;
    { std::ofstream(dir.file("answers"), std::ios::binary) << no_answers("Wallnote.cnf"); }
    const std::string command = "cd '" + dir.path() + "' && timeout 10 '" + kWallset + "' " + word +
                                " < answers > out 2> err";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string out = read_file(dir.file("out"));
    EXPECT_NE(out.find(std::string(word) == "--help" ? "Usage: wallset" : "Wallnotes Door v1.7f"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Use custom font?"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir.file("Wallnote.cnf")));
  }
}

TEST(WallsetProgram, ScriptedAnswersWriteTheRecordAndShowTheQuestionsPlain) {
  Scratch dir;
  Finished f = run_piped(dir, no_answers("Wallnote.cnf"));
  EXPECT_EQ(f.exit_code, 0) << f.err;
  EXPECT_EQ(f.err, "");
  EXPECT_EQ(fs::file_size(dir.file("Wallnote.cnf")), 1568u);
  EXPECT_NE(f.out.find("Enter your BBS name. \n> Piped BBS\n"), std::string::npos) << f.out;
  EXPECT_NE(f.out.find(" End of Line.\n"), std::string::npos);
  EXPECT_EQ(f.out.find('\x1b'), std::string::npos);  // no colours without a terminal
}

TEST(WallsetProgram, EarlyEndsGiveTheirExitCodeAndMessageAndNoFile) {
  struct Case {
    const char* name;
    std::string answers;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"bad number", lines({"n", "Wallnote.cnf", "BBS", "12abc"}), 106,
       "The answer \"12abc\" to \"Enter minimum security to use door.\" is not allowed: a number "
       "from 0 to 255. No file was written.\n"},
      {"answers run out", lines({"n", "Wallnote.cnf", "BBS"}), kExitEndOfAnswers,
       "The answers ended before the last question; no file was written.\n"},
      {"no such directory", no_answers("nowhere/Wallnote.cnf"), 3,
       "nowhere/Wallnote.cnf (in DIR): there is no directory ./nowhere. No file was written.\n"},
  };
  for (const Case& c : cases) {
    Scratch dir;
    Finished f = run_piped(dir, c.answers);
    EXPECT_EQ(f.exit_code, c.code) << c.name;
    std::string message = c.message;
    if (message.find("DIR") != std::string::npos)
      message.replace(message.find("DIR"), 3, fs::canonical(dir.path()).string());
    EXPECT_EQ(f.err, message) << c.name;
    EXPECT_FALSE(fs::exists(dir.file("Wallnote.cnf"))) << c.name;
  }
}

// A disk that fills up while the record is written: 101, as documented, and
// the record there before stays whole. The file size limit stands in for a
// full disk.
TEST(WallsetProgram, AFullDiskIsWriteError101AndKeepsTheOldRecord) {
  Scratch dir;
  { std::ofstream(dir.file("Wallnote.cnf"), std::ios::binary) << std::string(1568, '\x01'); }
  { std::ofstream(dir.file("answers"), std::ios::binary) << no_answers("Wallnote.cnf"); }
  std::string command = "cd '" + dir.path() + "' && trap '' XFSZ && ulimit -f 1 && timeout 10 '" +
                        kWallset + "' < answers > /dev/null 2> err";
  int status = std::system(("bash -c \"" + command + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101) << read_file(dir.file("err"));
  EXPECT_EQ(read_file(dir.file("err")),
            "Cannot write Wallnote.cnf (" + fs::canonical(dir.path()).string() +
                "/Wallnote.cnf): the disk is full (run-time error 101). No file was written.\n");
  EXPECT_EQ(read_file(dir.file("Wallnote.cnf")), std::string(1568, '\x01'));
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".Wallnote.cnf.", 0), std::string::npos)
        << entry.path();
}

// wallset on a pty of its own, as if the sysop typed at a terminal.
class PtySession {
 public:
  explicit PtySession(const std::string& cwd) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) || unlockpt(master_)) return;
    std::string slave = ptsname(master_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      int fd = open(slave.c_str(), O_RDWR);
      ioctl(fd, TIOCSCTTY, 0);
      winsize ws{25, 80, 0, 0};
      ioctl(fd, TIOCSWINSZ, &ws);
      dup2(fd, 0), dup2(fd, 1), dup2(fd, 2);
      if (fd > 2) close(fd);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      execl(kWallset.c_str(), "wallset", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtySession() {
    if (pid_ > 0 && !exit_code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }
  void type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      ADD_FAILURE() << "typing";
  }
  // Reads the screen output until `text` has come after what the last
  // wait found (10 s at most).
  bool wait_for(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t at;
    while ((at = output_.find(text, seen_)) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pump();
    }
    seen_ = at + text.size();
    return true;
  }
  // Reads the screen output until the program exits (10 s at most).
  std::optional<int> wait_exit() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pump();
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_code_;
      }
    }
    return std::nullopt;
  }
  const std::string& output() const { return output_; }

 private:
  void pump() {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) output_.append(buf, static_cast<size_t>(n));
    }
  }

  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
  std::string output_;
  size_t seen_ = 0;
};

TEST(WallsetProgram, AtATerminalTheAnswersAreTypedAndTheScreenIsPainted) {
  Scratch dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.wait_for("Use custom font? [Y/N]: ")) << pty.output();
  // Typed ahead: the keys wait in the terminal until each question reads
  // them. A mistake corrected with Backspace.
  std::string keys = no_answers("Wallnote.cnf");
  for (char& c : keys)
    if (c == '\n') c = '\r';
  keys.replace(keys.find("Piped BBS"), 9,
               "Typed BBX\x7f"
               "S");
  pty.type(keys);
  ASSERT_EQ(pty.wait_exit(), std::optional<int>(0)) << pty.output();
  std::string record = read_file(dir.file("Wallnote.cnf"));
  ASSERT_EQ(record.size(), 1568u);
  EXPECT_EQ(record.substr(2, 10), "\x09Typed BBS");
  EXPECT_NE(pty.output().find("\x1b["), std::string::npos);  // painted, in colour
  EXPECT_NE(pty.output().find(" End of Line."), std::string::npos);
}

TEST(WallsetProgram, CtrlCAtATerminalStopsWithoutWriting) {
  Scratch dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.wait_for("Use custom font? [Y/N]: ")) << pty.output();
  pty.type("n\rWallnote.cnf\r\x03");
  EXPECT_EQ(pty.wait_exit(), std::optional<int>(kExitInterrupted)) << pty.output();
  EXPECT_NE(pty.output().find("Interrupted"), std::string::npos);  // not a signal's death
  EXPECT_FALSE(fs::exists(dir.file("Wallnote.cnf")));
}

// At a terminal a wrong answer costs nothing: what is allowed is said and
// the question comes again; a file of the name that is not a record is
// replaced only after a yes, and a no asks for the name again. A second run
// changes the record one answer at a time.
TEST(WallsetProgram, AtATerminalWrongAnswersAreAskedAgain) {
  Scratch dir;
  const std::string wall = "A note\r\n";
  { std::ofstream(dir.file("WALLNOTE.DAT"), std::ios::binary) << wall; }
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.started());
  const std::pair<const char*, const char*> steps[] = {
      {"Use custom font?", "n"},
      {"the door reads WALLNOTE.CNF", "WALLNOTE.DAT"},
      {"the door's wall", ""},
      {"Replace it", "n"},
      {"the door reads WALLNOTE.CNF", "WALLNOTE.CNF"},
      {"BBS name", "Pty BBS"},
      {"minimum security", "ten"},
      {"from 0 to 255", ""},
      {"minimum security", "10"},
      {"new user security", "5"},
      {"graphics", "n"},
      {"header type", "7"},
      {"from 1 to 4", ""},
      {"header type", "2"},
  };
  for (const auto& [seen, typed] : steps) {
    ASSERT_TRUE(pty.wait_for(seen)) << seen << "\n" << pty.output();
    if (*typed) pty.type(std::string(typed) + "\r");
  }
  pty.type("n\rn\rn\rn\raway\rhome\rn\rn\r");
  ASSERT_EQ(pty.wait_exit(), std::optional<int>(0)) << pty.output();
  EXPECT_EQ(read_file(dir.file("WALLNOTE.DAT")), wall);
  const std::string record = read_file(dir.file("WALLNOTE.CNF"));
  ASSERT_EQ(record.size(), 1568u);
  EXPECT_EQ(record[0], 10);   // minimum security
  EXPECT_EQ(record[258], 2);  // header type
  EXPECT_EQ(record[793], 5);  // new user security

  // Run again on the record: each question offers its setting, Enter keeps
  // it, and one answer changes one setting.
  PtySession again(dir.path());
  ASSERT_TRUE(again.started());
  ASSERT_TRUE(again.wait_for("Use custom font?")) << again.output();
  again.type("n\rWALLNOTE.CNF\r");
  ASSERT_TRUE(again.wait_for("(now Pty BBS)")) << again.output();
  again.type("\r\r\r\r");
  ASSERT_TRUE(again.wait_for("(now 2)")) << again.output();
  again.type("3\r\r\r\r\r\r\r\r\r");
  ASSERT_EQ(again.wait_exit(), std::optional<int>(0)) << again.output();
  std::string changed = read_file(dir.file("WALLNOTE.CNF"));
  ASSERT_EQ(changed.size(), 1568u);
  EXPECT_EQ(changed[258], 3);
  changed[258] = record[258];
  EXPECT_EQ(changed, record);
}

// The record as text, each setting with its question; words wallset does
// not know give the usage and exit 2 without a question.
TEST(WallsetProgram, ShowPrintsTheRecordAndUnknownWordsGiveTheUsage) {
  Scratch dir;
  ASSERT_EQ(run_piped(dir, no_answers("WALLNOTE.CNF")).exit_code, 0);
  std::string command =
      "cd '" + dir.path() + "' && '" + kWallset + "' --show wallnote.cnf > out 2> err";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir.file("err"));
  const std::string out = read_file(dir.file("out"));
  for (const char* line :
       {"Enter your BBS name. \"Piped BBS\"\n", "Enter minimum security to use door. 10\n",
        "Enter header type to use (1,2,3,4) 2\n", "Show wallnotes? [Y/N]: N\n",
        "Enter number of wallnotes to show (ex. 16): 0   (not asked: Show "
        "wallnotes? [Y/N]: N)\n",
        "SysOp home string. \"home\"\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

  struct Case {
    const char* words;
    int code;
    const char* said;
  };
  const Case cases[] = {
      {"--show", 2, "--show needs one FILE"},
      {"--frob", 2, "unknown word '--frob'"},
      {"WALLNOTE.CNF", 2, "unknown word 'WALLNOTE.CNF'"},
      {"--show answers", 1, "is a file"},
      {"--show missing.cnf", 1, "no such file"},
  };
  for (const Case& c : cases) {
    command = "cd '" + dir.path() + "' && timeout 10 '" + kWallset + "' " + c.words +
              " < answers > out 2> err";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.code) << c.words;
    const std::string err = read_file(dir.file("err"));
    EXPECT_NE(err.find(c.said), std::string::npos) << c.words << ": " << err;
    if (c.code == 2) {
      EXPECT_NE(err.find("wallset --show FILE"), std::string::npos) << err;
    }
    EXPECT_EQ(read_file(dir.file("out")), "") << c.words;
  }
}

}  // namespace
}  // namespace wn::setup
