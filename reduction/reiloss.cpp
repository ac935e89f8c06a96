/*
 * Forwards reiloss_main to the reduction's main routine and returns its result.
 */
#include "reduction/rei_program.h"

namespace reduction {
int rei_main();
}

int reiloss_main() {
  return reduction::rei_main();
}
