/*
 * Runs the shared estimator as its lineest variant, returning its result.
 */
#include "estimation/estimator_program.h"

int lineest_main() {
  return estimation::estimator_main(estimation::Variant::lineest);
}
