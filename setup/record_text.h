#pragma once
// A configuration record as text for the sysop (wallset --show): one
// setting a line, in the order the questions come, each as the question
// that sets it followed by its value.

#include <string>

#include "common/door_config.h"

namespace wn::setup {

// UTF-8 lines, each ended by a line feed. Texts are in double quotes; a
// setting whose question a "no" above it skips says so.
std::string record_text(const DoorConfig& c);

}  // namespace wn::setup
