// The dialogue of the state estimators: snapshot screen and menu, line edits, setup,
// results, runs, the report viewer and the save of the estimate.
#pragma once

#include <string>

#include "estimation/snapshot.h"

namespace estimation {

// The whole program of one estimator variant; returns its exit status.
int estimator_main(Variant v);

// Shows a report line by line, a key after each screen line of at most 100 characters,
// up to 200 of them or the "$" that ends it.
void page_report(const std::string& text);

}  // namespace estimation
