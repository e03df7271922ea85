/*
 * Answers the information words and writes text for whoever started the door on the standard
 * streams, keeping it off the caller's line. Each write first asks usable() whether the stream
 * reaches that line, since a host may have handed the door those very streams. Help and version
 * text may move to the other stream, while the last screen and the stop report have one stream
 * each and are dropped when it is the line. usage_text() is the one source of the usage wording,
 * and usage_lines() derives the Linux form from it.
 */
#include "session/command_line.h"

#include "platform/caller_line.h"
#include "platform/environment.h"
#include "platform/std_streams.h"

namespace wn {
namespace {

// Every form and setting, in a screen or two; wallnote(1) has the rest.
constexpr const char* kHelp =
    "Usage: wallnote CONFIG_FILE SYSTEM_DIR [MODE] [LOCAL]\n"
    "       wallnote CONFIG_FILE DROP_FILE [LOCAL]\n"
    "       wallnote --check [--mountinfo FILE] CONFIG_FILE SYSTEM_DIR|DROP_FILE\n"
    "                [MODE] [LOCAL]\n"
    "       wallnote --help | --version\n"
    "\n"
    "The door a BBS host starts for one caller, in the door's directory:\n"
    "  CONFIG_FILE  a file that must open, by custom WALLNOTE.CNF itself: the door\n"
    "               reads its settings from WALLNOTE.CNF in the current directory\n"
    "               whatever this word names (wallset writes it); a drop-file call\n"
    "               logs to WALLNOTE.LOG in this file's directory; NONE: the\n"
    "               polled serial path, no file opened\n"
    "  SYSTEM_DIR   the host's system directory, which holds PCBOARD.DAT and\n"
    "               PCBOARD.SYS (a DOS name such as C:\\PCB, or a Linux path)\n"
    "  DROP_FILE    a host's DOOR32.SYS or DOOR.SYS (any case): the caller from it\n"
    "  MODE         the host's mode word (its first letter counts)\n"
    "  LOCAL        the sysop at the console, without a caller\n"
    "  --check      reads everything a call would read with these words and\n"
    "               settings, says what is wrong and how to fix it, and writes,\n"
    "               locks and sends nothing; exit 0 when a call would start\n"
    "  --mountinfo  with --check: the mount table to look network mounts up in\n"
    "               (/proc/self/mountinfo's format; that file by default)\n"
    "\n"
    "Settings (environment):\n"
    "  DOSDRIVE_X      the directory that stands for drive X: (DOSDRIVE_C=/srv/bbs)\n"
    "  COMDEV          the caller's line: /dev/DEVICE, fd:N, telnet:N (a socket\n"
    "                  carrying telnet), tcp:HOST:PORT (connect back to the host),\n"
    "                  stdio; unset: port n of PCBOARD.DAT is /dev/ttyS<n-1>, or\n"
    "                  the line a drop file names\n"
    "  CALLER_CHARSET  cp437 (unset), utf8, or auto (the caller's terminal is asked)\n"
    "  LPTn            the file or device printer n writes to (default /dev/lp<n-1>)\n"
    "  USERFILE        a drop-file host's user file (for the new-user list)\n"
    "  NODEFILE        a drop-file host's node status file (for the node panel)\n"
    "  SYSOP_SCREEN    none: the terminal the door runs on is nobody's (no sysop's\n"
    "                  screen drawn there, no pause when the door stops)\n"
    "  TERM            the sysop's terminal; unset (or no controlling terminal):\n"
    "                  headless, and LOCAL stops\n"
    "  also RETRY_COUNT, PRODEBUG, CAPFILE, COMSPEC, EXTUSER, CONFINFO, NOCD,\n"
    "  COMBASE, COMIRQ, NOSAVE, PCB-G, PROTRNS (see wallnote(1)); NO16550, PCB\n"
    "  and OVCRT are taken and have no effect on Linux\n"
    "\n"
    "Exit codes: 0 the call went back to the host; 99 the door stopped: why is in\n"
    "$door.err in the current directory and on standard error; --check: 0 a call\n"
    "would start, 1 it would not, 2 a wrong --check word.\n";

// A standard stream that is not the caller's line: itself, else the other
// one, else none.
bool usable(platform::StdStream s, std::string_view comdev) {
  return !platform::reaches_line(platform::fd_of(s), comdev);
}

// Tries `first`, then the other of output and error. When both reach the caller's line the text is
// dropped without a sign to the code that called.
void tell(platform::StdStream first, std::string_view text) {
  using platform::StdStream;
  // The line is known from COMDEV alone here, as no drop file has been read yet. An unset COMDEV
  // becomes an empty name.
  const std::string comdev = platform::get_env("COMDEV").value_or("");
  const StdStream other = first == StdStream::output ? StdStream::error : StdStream::output;
  if (usable(first, comdev))
    platform::write_standard(first, text);
  else if (usable(other, comdev))
    platform::write_standard(other, text);
}

}  // namespace

std::string usage_text() {
  // usage_lines() counts on the text starting with exactly these two characters, CR and LF.
  return "\r\n"
         "Usage:   WALLNOTE CONFIG_FILE SYSTEM_DIR [MODE] [LOCAL]\r\n"
         "         WALLNOTE CONFIG_FILE DROP_FILE [LOCAL]\r\n"
         "Example: WALLNOTE WALLNOTE.CNF D:\\PCB2 LOCAL\r\n";
}

std::string usage_lines() {
  // Drops the leading CR LF, so the first line starts at "Usage:". A change to the start of
  // usage_text() must be matched here, or letters are lost.
  std::string s = usage_text().substr(2);
  // Each remaining CR LF becomes a bare LF: "[LOCAL]\r\n" ends up as "[LOCAL]\n".
  std::erase(s, '\r');
  return s + "Try 'wallnote --help' for every form and setting.\n";
}

// Looks at the first word alone, so "WALLNOTE.CNF --help" gives false and goes on as an ordinary
// start. True means the word was recognised, even if tell() found no stream to write to.
bool answer_information_word(const std::vector<std::string>& args, std::string_view title) {
  // Must come before args[0] is read, which an empty list does not have.
  if (args.empty()) return false;
  if (args[0] == "--version") {
    tell(platform::StdStream::output, std::string(title) + "\n");
    return true;
  }
  if (args[0] == "--help") {
    tell(platform::StdStream::output, kHelp);
    return true;
  }
  return false;
}

// door_start asks this when words are missing: true skips the local console and leaves just the
// usage as the stop report.
bool started_at_terminal() {
  const std::string comdev = platform::get_env("COMDEV").value_or("");
  const int input = platform::fd_of(platform::StdStream::input);
  // Both line checks are needed: one asks about the controlling terminal, the other about the
  // input descriptor itself.
  return platform::is_controlling_terminal(input) &&
         !platform::controlling_terminal_is_line(comdev) && !platform::reaches_line(input, comdev);
}

// Has no second choice of stream: with output redirected to a file, nothing is written.
void leave_last_screen(std::string_view text, std::string_view comdev) {
  const int output = platform::fd_of(platform::StdStream::output);
  if (!text.empty() && platform::is_controlling_terminal(output) &&
      usable(platform::StdStream::output, comdev))
    platform::write_standard(platform::StdStream::output, text);
}

// `comdev` comes from the code that calls, because the line may be named by a drop file and not by
// the environment. Unlike tell(), it does not turn to standard output.
void tell_standard_error(std::string_view text, std::string_view comdev) {
  if (!text.empty() && usable(platform::StdStream::error, comdev))
    platform::write_standard(platform::StdStream::error, text);
}

}  // namespace wn
