// The weighted-least-squares state estimator: measurement table, constant gain matrix,
// fixed-gain iteration, normalized-residual test and the report pwr_sys.est.
#pragma once

#include <functional>
#include <string>

#include "estimation/measurement_table.h"
#include "estimation/snapshot.h"
#include "loadflow/inverse.h"

namespace estimation {

// What the two estimators do differently inside the core.
struct EstimatorForm {
  // stateest replaces an exactly zero pivot of the gain matrix by 1.0e-5 and goes on;
  // lineest's inversion stops there.
  loadflow::ZeroPivot zero_pivot;
  bool ex_vector_trace;  // the "EX vector" lines of each pass
};
const EstimatorForm& estimator_form(Variant v);

// The weights editor: called with the number of real measurements after every weight
// has been set to 1.0, when the snapshot's WEDIT is 1; it may change W[1..NM].
using SetWeights = std::function<void(MeasurementTable&, int NM)>;

// One run on the snapshot (its variant, STEST and WEDIT): builds the table, iterates,
// tests the residuals and writes pwr_sys.est; the estimate is left in est.XSTATE and
// the outcome in est.outcome. A file that cannot be written ends the program.
void estimate(const Snapshot& s, Estimator& est, const SetWeights& setweights = {});

// Why the snapshot cannot be estimated without dividing by zero (a base power that is
// not above 0, a line of R = X = 0, a transformer tap of 0); empty when it can. The
// snapshot reading and the dialogue refuse such values; estimate checks once more and
// then runs nothing.
std::string estimate_refusal(const Snapshot& s);

// A value of the estimate as its report or its save writes it ("%7.4f" for 4 decimals),
// or the word "undetermined" when the measurements do not determine it.
std::string estimate_text(bool determined, int decimals, double v);

// True when every measured flow and injection of the snapshot, divided by the base
// power Sbase (VA), is a per-unit value within the float limit.
bool per_unit_within_float(const Snapshot& s, double Sbase);

// True when every voltage reading of the snapshot (p.u.) holds in kV on Vnominal
// within the float limit, as the line records of a saved case hold it.
bool readings_within_float(const Snapshot& s, double Vnominal);

// The flows and injections of the estimated state, p.u. (flows into the line at each
// end), computed with the estimator's line model. A line or bus outside the estimate
// has known = false and zeros; one whose flows rest on an undetermined state has known =
// false.
struct EstimatedFlows {
  plat::Table<bool, CommonData::MAX_L> line_known;
  plat::Table<float, CommonData::MAX_L> Pin, Qin, Pout, Qout;
  plat::Table<bool, CommonData::MAX_B> bus_known;
  plat::Table<float, CommonData::MAX_B> P, Q;  // by bus number
};
EstimatedFlows estimated_flows(const Snapshot& s, const Estimator& est);

}  // namespace estimation
