// econnewton: economic dispatch of a few units with transmission losses, by Newton
// iteration on the unit outputs and the incremental cost together.
#include "scheduling/dispatch_case.h"
#include "scheduling/newton_dispatch.h"

int econnewton_main() {
  return scheduling::run_dispatch(econnewton::dispatch, scheduling::Form::Newton);
}
