#include "util/door.h"
#include "util/process_exit.h"

int main() {
  wn::Door door;
  (void)door;
  return 0;
}
