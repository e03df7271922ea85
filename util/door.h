#pragma once
// The door's whole state for one call: plain data grouped by the subsystem
// that owns it, held in one object that main creates and every routine
// reaches. A test builds a fresh Door, runs a routine and looks at the state.

#include "console/console_state.h"
#include "door/app_state.h"
#include "host/host_state.h"
#include "platform/clock.h"
#include "platform/dos_memory.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/printer.h"
#include "platform/video.h"
#include "serial/port_state.h"
#include "terminal/input_state.h"
#include "terminal/output_state.h"
#include "terminal/text_reader_state.h"
#include "util/util_state.h"

namespace wn {

struct Door {
  // The stand-ins for the PC.
  platform::Clock clock;
  platform::Screen screen;
  platform::Keyboard keyboard;
  platform::Line line;
  platform::Printer printer;
  platform::MemoryArena memory;

  // The subsystems' state.
  UtilState util;
  HostState host;
  PortState port;
  OutputState out;
  InputState in;
  TextReaderState reader;
  ConsoleState console;
  AppState app;
};

}  // namespace wn
