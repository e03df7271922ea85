#pragma once
// The setup program's whole state for one run: the PC stand-ins it talks to,
// the record being filled and the two answers that are not part of it. A
// test builds a fresh SetupRun, gives it answers and looks at the result.

#include <iosfwd>
#include <string>

#include "common/door_config.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace wn::setup {

struct SetupRun {
  // The local console. The screen always holds what the sysop would see;
  // it is painted only at a terminal.
  platform::Screen screen;
  platform::Keyboard keyboard;
  platform::Font font;

  // At a terminal answers are typed on the keyboard. Otherwise they are read
  // from `answers` (standard input: a sysop's script) and the questions and
  // echoed answers go to `transcript` as UTF-8, without pictures or colours.
  bool at_terminal = false;
  std::istream* answers = nullptr;
  std::ostream* transcript = nullptr;
  bool after_cr = false;  // a line feed straight after a CR is the same line end

  DoorConfig config;         // afresh, or the record found under the file name
  bool editing = false;      // config came from that record: Enter keeps a setting
  bool custom_font = false;  // the answer to the first question
  std::string output_name;   // the file to create

  // Why the run stopped early, for main to show once the screen is released.
  std::string stop_message;
};

}  // namespace wn::setup
