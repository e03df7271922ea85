#pragma once
// A drop file's facts as a parse gives them, for the tests that hand them
// to take_drop_facts.

#include "host/drop_host.h"

namespace wn::test {

inline DropFacts sample_drop_facts(DropKind kind, CommType comm) {
  DropFacts f;
  f.kind = kind;
  f.comm = comm;
  f.handle = 5;
  f.com_port = kind == DropKind::door_sys && comm != CommType::local ? 2 : 0;
  f.baud = "38400";
  f.real_name = "Ann Other";
  f.security = 300;
  f.minutes_left = 45;
  f.node = 7;
  f.graphics = 'Y';
  return f;
}

}  // namespace wn::test
