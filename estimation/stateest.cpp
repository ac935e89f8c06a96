/*
 * Runs the shared estimator program in its stateest variant.
 */
#include "estimation/estimator_program.h"

int stateest_main() {
  return estimation::estimator_main(estimation::Variant::stateest);
}
