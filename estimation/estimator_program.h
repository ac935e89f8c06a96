// The dialogue of the state estimators: snapshot screen and menu, line edits, setup,
// results, runs, the report viewer and the save of the estimate.
#pragma once

#include "estimation/snapshot.h"

namespace estimation {

// The whole program of one estimator variant; returns its exit status.
int estimator_main(Variant v);

}  // namespace estimation
