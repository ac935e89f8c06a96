// calcflow: the AC power flow of a numbered case by the Newton-Raphson method.
//
// Unknowns are the complex bus voltages V_i = e_i + j f_i = EC_i (cos THETA_i + j sin THETA_i)
// of every merged bus but the slack (bus n, |V_n| = V_REF, angle 0). With Y = G + jB the
// bus admittance matrix and S_i = P_i + j Q_i the specified injection (p.u. on Sbase),
//   P_i(V) = sum_k EC_i EC_k (G_ik cos t_ik + B_ik sin t_ik),
//   Q_i(V) = sum_k EC_i EC_k (G_ik sin t_ik - B_ik cos t_ik),   t_ik = THETA_i - THETA_k,
// and each pass solves J dx = (S_spec - S(V)) for the corrections dx. The regulated
// variant works in (e, f) and replaces the Q equation of a voltage-regulated bus by
// |V_i|^2 = V_set^2; the polar variant works in (THETA, EC) with load buses only.
// Phases: network preparation (calcflow_prepare.cpp), the passes (calcflow_rect.cpp,
// calcflow_polar.cpp), line flows and losses (calcflow_results.cpp).
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <memory>

#include "loadflow/calcflow_internal.h"
#include "loadflow/islands.h"
#include "platform/console.h"
#include "platform/text.h"

namespace loadflow {

void FlowEngine::file(const char* fmt, ...) {
  if (!out) return;
  va_list ap;
  va_start(ap, fmt);
  out->puts(plat::vformat(fmt, ap));
  va_end(ap);
}

const FlowTraits& flow_traits(FlowVariant v) {
  static constexpr FlowTraits regulated{.method = FlowMethod::Rectangular,
                                        .passes = 14,
                                        .resis_react_level = 10,
                                        .slack_line_on_stdout = true,
                                        .jumbus_on_stdout = true,
                                        .gm_on_stdout = true,
                                        .blank_line_per_merged_bus = true,
                                        .bus_in_rxc_line = false,
                                        .angle_in_full_rows = "%10.8f   ",
                                        .angle_after_full_rows = "%10.8f  ",
                                        .amps_heading = "\nLine   Amps in      Amps out of line",
                                        .p_and_q_injections = true,
                                        .injections_heading = "",
                                        .injection_lines = false,
                                        .headed_rows = false,
                                        .final_level = 0};
  static constexpr FlowTraits polar{.method = FlowMethod::Polar,
                                    .passes = 10,
                                    .resis_react_level = 0,
                                    .slack_line_on_stdout = false,
                                    .jumbus_on_stdout = false,
                                    .gm_on_stdout = false,
                                    .blank_line_per_merged_bus = false,
                                    .bus_in_rxc_line = true,
                                    .angle_in_full_rows = "%10.8f   ",
                                    .angle_after_full_rows = "%10.8f   ",
                                    .amps_heading = "\nLine     Amps in         Amps other end",
                                    .p_and_q_injections = false,
                                    .injections_heading = "\n Injections. p.u. Buses 1..NBIN \n",
                                    .injection_lines = false,
                                    .headed_rows = true,
                                    .final_level = 0};
  // The polar engine with the reduction program's traces.
  static constexpr FlowTraits reiloss{.method = FlowMethod::Polar,
                                      .passes = 10,
                                      .resis_react_level = 0,
                                      .slack_line_on_stdout = false,
                                      .jumbus_on_stdout = false,
                                      .gm_on_stdout = false,
                                      .blank_line_per_merged_bus = true,
                                      .bus_in_rxc_line = false,
                                      .angle_in_full_rows = "%10.8f  ",
                                      .angle_after_full_rows = "%10.8f",
                                      .amps_heading = "\nLine Amps in, Amps out",
                                      .p_and_q_injections = false,
                                      .injections_heading = "\n Injections. p.u. \n",
                                      .injection_lines = true,
                                      .headed_rows = false,
                                      .final_level = 10};
  switch (v) {
    case FlowVariant::Regulated:
      return regulated;
    case FlowVariant::Reiloss:
      return reiloss;
    case FlowVariant::Polar:
      break;
  }
  return polar;
}

bool within_tolerance(float mismatch) {
  return std::fabs(mismatch) <= kFlowTolerance;
}

std::string calcflow_refusal(const NetworkCase& c, FlowVariant variant) {
  // The case's capacity, and the engine's own tables.
  if (c.NBUSES < 1 || c.NBUSES > std::min(c.cap.buses, FlowEngine::kBuses))
    return plat::format("The case has %d buses; no power flow.", c.NBUSES);
  if (c.NLINES < 1 || c.NLINES > std::min(c.cap.lines, FlowEngine::kLines))
    return plat::format("The case has %d lines; no power flow.", c.NLINES);
  if (c.Nslk < 1) return plat::format("The slack bus number %d names no bus; no power flow.", c.Nslk);
  if (c.Sbase == 0.0f) return "The base power is 0; no power flow.";
  if (c.V_REF == 0.0f) return "The slack bus voltage is 0; no power flow.";
  for (int i = 1; i <= c.NBUSES; ++i)
    if (!plat::within_float_limit(c.PBUS[i] / c.Sbase) || !plat::within_float_limit(c.QBUS[i] / c.Sbase))
      return plat::format("The injection at bus %d is beyond single precision in p.u.; no power flow.", i);
  plat::Table<bool, kMaxBuses> touched;
  for (int L = 1; L <= c.NLINES; ++L) {
    if (c.MP1[L] < 1 || c.MP1[L] > c.NBUSES || c.MQ1[L] < 1 || c.MQ1[L] > c.NBUSES)
      return plat::format("Line %d joins a bus outside 1..%d; no power flow.", L, c.NBUSES);
    touched[c.MP1[L]] = touched[c.MQ1[L]] = true;
    const bool jumper = c.Rpu[L] == 0.0f && c.Xpu[L] == 0.0f;
    if (jumper) continue;
    if (c.LINTYPE[L] < 0 || c.LINTYPE[L] > 2)
      return plat::format("Line %d has the line type %d; no power flow.", L, c.LINTYPE[L]);
    if (c.LINTYPE[L] == 2 && c.Ypu[L] == 0.0f)
      return plat::format("Transformer %d has a tap ratio of 0; no power flow.", L);
  }
  for (int i = 1; i <= c.NBUSES; ++i)
    if (!touched[i]) return plat::format("Bus %d is on no line; no power flow.", i);
  // An island has no voltage that the slack fixes: the passes could only fail.
  if (c.Nslk <= c.NBUSES)
    if (int i = bus_without_path(c, c.Nslk); i != 0)
      return plat::format("Bus %s is not connected to the slack bus %s; no power flow.", c.busname[i].c_str(),
                          c.busname[c.Nslk].c_str());
  (void)variant;
  return "";
}

// The engine's trace file could not be written: said on the trace and on the console,
// and the program ends.
[[noreturn]] void output_failed() {
  plat::tprintf("Error damn, writing to output.sss \n");
  plat::unable_to_create("output.sss");
}

FlowOutcome calcflow(NetworkCase& c, FlowVariant variant) {
  if (!calcflow_refusal(c, variant).empty()) return FlowOutcome::Refused;

  plat::TextFile output;
  if (!output.open("output.sss", plat::TextFile::Replace)) output_failed();
  const FlowOutcome outcome = run_engine(c, variant, &output);
  if (!output.close()) output_failed();
  return outcome;
}

FlowOutcome run_engine(NetworkCase& c, FlowVariant variant, plat::TextFile* output) {
  auto E = std::make_unique<FlowEngine>(c, variant);
  E->out = output;
  if (!prepare_network(*E)) return FlowOutcome::SlackTooHigh;
  const bool converged = E->regulated() ? iterate_rectangular(*E) : iterate_polar(*E);
  return converged ? FlowOutcome::Converged : FlowOutcome::NoConvergence;
}

}  // namespace loadflow
