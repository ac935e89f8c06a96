// One run of the estimator from the dialogue, the weights editor it offers, and the
// estimate saved as a network case.
#pragma once

#include "estimation/estimate.h"
#include "estimation/snapshot.h"

namespace estimation {

// Banner and limits on the trace, the measurements the program never uses excluded
// (currents; in lineest every voltage too), then one run of the estimator.
void estdriver(Snapshot& s, Estimator& est);

// The weights editor: the NM real measurements in pages of ten, each page's weights
// changed at will.
void setweights(MeasurementTable& m, int NM);

// Whether the last run gave an estimate (converged, with or without bad data).
bool has_estimate(const Estimator& est);

// Writes stat_est.sss: the snapshot as a network case with the estimated line-end
// voltages, then the estimated flows of every line and the state and injection of every
// bus, each undetermined one in words. After a run without an estimate only the case
// is written, with the measured voltages. A file that cannot be written ends the
// program with its message.
void save_estimate(const Snapshot& s, const Estimator& est);

}  // namespace estimation
