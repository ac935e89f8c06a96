// One run of the weighted-least-squares estimator with a constant gain matrix.
//
// Minimise J(x) = sum_m W_m (h_m(x) - z_m)^2 over x = (V_1..V_(NB-1), theta_1..theta_(NB-1))
// with V_NB = V_REF and theta_NB = 0 fixed. Each pass takes
//   dx = -G^-1 H0^T W (h(x) - z),   G = H0^T W H0,
// with H0 the Jacobian at the flat start, so G is built and inverted once per run; the
// passes stop when max |dx| < EPS or after 20 passes.
#include <cmath>

#include "estimation/estimator_core.h"
#include "platform/console.h"
#include "platform/text.h"

namespace estimation {
namespace {

constexpr int kMaxPasses = 20;
constexpr float EPS = 2.0e-6f;

// Residuals of every entry and J over the entries in the fit, the pseudo-measurements
// included.
double criterion(MeasurementTable& m) {
  double J = 0.0;
  for (int k = 1; k <= m.T; ++k) {
    m.residual[k] = m.hX[k] - m.ZM[k];
    if (!m.open[k]) J += static_cast<double>(m.residual[k]) * m.residual[k] * m.W[k];
  }
  return J;
}

void converged_trace(const MeasurementTable& m, int k, float maxdx) {
  plat::tprintf("\n");
  plat::tprintf("\n");
  plat::tprintf(" SOL. CONVERGED IN %3d ITERATIONS EPS= %7.3f\n", k, maxdx);
  plat::tprintf("     Est-meas     est    meas   R\n");
  double sum = 0.0;
  for (int i = 1; i <= m.NM; ++i) {
    if (m.open[i]) {
      // Its estimate rests on a state held where it started.
      plat::tprintf(" %3d  undetermined %7.4f %7.4f\n", i, m.ZM[i], m.W[i]);
      continue;
    }
    plat::tprintf(" %3d  %7.4f %7.4f %7.4f %7.4f\n", i, m.residual[i], m.hX[i], m.ZM[i], m.W[i]);
    sum += static_cast<double>(m.residual[i]) * m.residual[i];
  }
  plat::tprintf(" Sum of errors squared = %10.3f\n", sum);
}

void flat_start(const Snapshot& snap, Estimator& e) {
  e.XSTATE.fill(0.0f);
  for (int i = 1; i <= e.NBUSES; ++i) e.XSTATE[i] = snap.V_REF;
}

// The passes; true when they converged.
bool iterate(const Snapshot& snap, Estimator& e, const EstimatorForm& form, BusNames& names,
             plat::TextFile& report) {
  MeasurementTable& m = e.tab;
  const int NB = e.NBUSES, n = e.reduced();
  double Jprev = 1.0e4;
  StateVector g;
  float dx[kMaxReduced + 1] = {};
  for (int k = 1; k <= kMaxPasses; ++k) {
    e.iterations = k;
    plat::tprintf(" Enter Meas\n");
    calch(snap, e);
    const double J = criterion(m);
    if (!std::isfinite(J)) {
      // A state so far off that a measurement function overflows: no estimate, and
      // nothing of that state is kept.
      plat::tprintf("The measurement functions are not finite at this state: no estimate\n");
      flat_start(snap, e);
      return false;
    }
    if (k == 1) {
      plat::tprintf("      h(X)                 ZM                  h(X)-ZM   \n");
      plat::tprintf("\n");
      for (int i = 1; i <= m.T; ++i)
        plat::tprintf(" %7.3f               %7.3f                 %7.3f\n", m.hX[i], m.ZM[i], m.residual[i]);
    }
    plat::tprintf("   ITERATION No.= %3d\n", k);
    plat::tprintf("   CRITERION VALUE = %12.3f\n", J);
    if (J > Jprev) plat::tprintf("SOLUTION DIVERGING\n");
    Jprev = J;
    if (k == 1) {
      e.ELIM[1] = NB;
      plat::tprintf("Call the info subroutine\n");
      const bool inverted = info(snap, e, form, names, report);
      plat::tprintf("Return from the info subroutine\n");
      if (!inverted) {
        plat::tprintf("The gain matrix cannot be inverted: no estimate\n");
        return false;
      }
    }
    calcgrad(snap, e, g);
    for (int i = 1; i <= NB - 1; ++i) g[NB - 1 + i] = g[NB + i];  // drop the reference voltage
    float maxdx = 0.0f;
    bool finite = true;
    for (int j = 1; j <= n; ++j) {
      double sum = 0.0;
      for (int c = 1; c <= n; ++c) sum += static_cast<double>(e.Info(j, c)) * g[c];
      dx[j] = static_cast<float>(-sum);
      finite = finite && std::isfinite(dx[j]) && std::isfinite(e.XSTATE[reduced_to_state(j, NB)] + dx[j]);
      maxdx = std::max(maxdx, std::sqrt(dx[j] * dx[j]));
    }
    if (!finite) {
      plat::tprintf("The state correction is not finite: no estimate\n");
      return false;
    }
    if (form.ex_vector_trace) {
      plat::tprintf("EX vector \n ");
      for (int j = 1; j <= n; ++j) plat::tprintf("%7.3f  ", dx[j]);
      plat::tprintf("\n");
    }
    for (int i = 1; i <= NB - 1; ++i) {
      e.XSTATE[i] += dx[i];
      e.XSTATE[NB + i] += dx[NB - 1 + i];
      plat::tprintf("state  %8.6f  %8.6f\n", e.XSTATE[i], e.XSTATE[NB + i]);
      plat::tprintf("delv = %10.7f\n", dx[i]);
    }
    if (maxdx < EPS) {
      converged_trace(m, k, maxdx);
      return true;
    }
  }
  plat::tprintf(" NO CONVERGENCE IN STATE ESTIMATION\n");
  return false;
}

[[noreturn]] void report_failure() {
  plat::refuse("Error in writing to pwr_sys.est\n");
}

// The report ends in the line "$", where its viewer stops.
void close_report(plat::TextFile& report) {
  report.puts("$\n");
  if (!report.close()) report_failure();
}

}  // namespace

const EstimatorForm& estimator_form(Variant v) {
  static constexpr EstimatorForm kStateEst{loadflow::ZeroPivot::Replace, true},
      kLineEst{loadflow::ZeroPivot::Stop, false};
  return v == Variant::lineest ? kLineEst : kStateEst;
}

std::string estimate_text(bool determined, int decimals, double v) {
  return determined ? plat::format("%7.*f", decimals, v) : "undetermined";
}

bool per_unit_within_float(const Snapshot& s, double Sbase) {
  auto fits = [&](float W) { return plat::within_float_limit(W / Sbase); };
  for (int b = 1; b <= s.NBUSES; ++b)
    if (!fits(s.PBUS[b]) || !fits(s.QBUS[b])) return false;
  for (int l = 1; l <= s.Liin; ++l)
    if (!fits(s.Pin[l]) || !fits(s.Qin[l]) || !fits(s.Pout[l]) || !fits(s.Qout[l])) return false;
  return true;
}

bool readings_within_float(const Snapshot& s, double Vnominal) {
  auto fits = [&](float pu) { return plat::within_float_limit(pu * Vnominal); };
  for (int l = 1; l <= s.Liin; ++l)
    if (!fits(s.Vfrom[l]) || !fits(s.Vto[l])) return false;
  return true;
}

std::string estimate_refusal(const Snapshot& s) {
  if (!(s.Sbase > 0.0f) || !std::isfinite(s.Sbase)) return "The base power must be above 0 MW.";
  if (!per_unit_within_float(s, s.Sbase))
    return plat::format("A measurement on the base power of %g MW is beyond a float in p.u.", s.Sbase / 1e6);
  for (int l = 1; l <= s.Liin; ++l) {
    const float D = s.Rpu[l] * s.Rpu[l] + s.Xpu[l] * s.Xpu[l];
    if (!(D > 0.0f) || !std::isfinite(D))
      return plat::format("Line %d has R = X = 0 and cannot be estimated.", l);
    if (s.LINTYPE[l] == 2 && (s.Ypu[l] == 0.0f || !std::isfinite(s.Ypu[l])))
      return plat::format("Line %d is a transformer with a tap of 0.", l);
  }
  return "";
}

void estimate(const Snapshot& snap, Estimator& e, const SetWeights& setweights) {
  plat::TextFile report;
  if (!report.open("pwr_sys.est", plat::TextFile::Replace)) report_failure();
  e.outcome = EstimateOutcome::NotRun;
  e.iterations = 0;
  const std::string refusal = estimate_refusal(snap);
  if (!refusal.empty()) {
    plat::tprintf("%s\n", refusal.c_str());
    report.printf("%s\n", refusal.c_str());
    e.outcome = EstimateOutcome::NoConvergence;
    close_report(report);
    return;
  }
  build_measurements(snap, e, snap.STEST);
  MeasurementTable& m = e.tab;
  report.printf(" Number of measurements = %3d\n", m.NM);

  for (int k = 1; k <= m.T + 2; ++k) m.W[k] = 1.0f;
  if (snap.WEDIT >= 1 && setweights) setweights(m, m.NM);
  plat::tprintf(" Last bus read in voltage = %7.5f \n", snap.V_REF);
  flat_start(snap, e);

  BusNames names;  // busname.dat read once for the whole report
  if (iterate(snap, e, estimator_form(snap.variant), names, report)) {
    bad_data_report(snap, e, snap.STEST, names, report);
  } else {
    e.outcome = EstimateOutcome::NoConvergence;
    plat::tprintf(" NO CONV S.E. \n");
  }
  plat::tprintf("\n");
  close_report(report);
}

}  // namespace estimation
