// econ: economic dispatch of a few units with transmission losses, by bisection on
// the incremental cost.
#include "scheduling/dispatch_case.h"
#include "scheduling/lambda_bisection.h"

int econ_main() {
  return scheduling::run_dispatch(econ::dispatch, scheduling::Form::Bisection);
}
