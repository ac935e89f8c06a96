#include "estimation/estdriver.h"

#include "estimation/snapshot_file.h"
#include "estimation/switchslack.h"
#include "loadflow/clearlineat.h"
#include "loadflow/degrees.h"
#include "platform/console.h"
#include "platform/date.h"
#include "platform/files.h"
#include "platform/text.h"

namespace estimation {

// Changes the caller's snapshot: the exclusions stay in MSTAT after the call.
void estdriver(Snapshot& s, Estimator& est) {
  s.PRINT = 1;
  const plat::Date d = plat::today();
  plat::tprintf(" -- State Estimation -- L. Odrim  %d/%d/%d\n", d.month, d.day, d.year);
  plat::tprintf("MAX_B = %3d MAX_L = %3d MAX_MEAS = %3d\n", CommonData::MAX_B, CommonData::MAX_L,
                CommonData::MAX_MEAS);
  const bool no_voltages = s.variant == Variant::lineest;
  // The marks cover the full table size, not just the buses and lines in use, and must be set
  // before estimate reads the snapshot. The lineest variant drops the MeasV entries of buses and
  // line ends as well as the MeasI ones.
  for (int b = 1; b <= CommonData::MAX_B; ++b) {
    s.MSTAT[bus_status(b, MeasI)] = kExcluded;
    if (no_voltages) s.MSTAT[bus_status(b, MeasV)] = kExcluded;
  }
  for (int l = 1; l <= CommonData::MAX_L; ++l)
    for (End e : {FromEnd, ToEnd}) {
      s.MSTAT[line_status(l, e, MeasI)] = kExcluded;
      if (no_voltages) s.MSTAT[line_status(l, e, MeasV)] = kExcluded;
    }
  estimate(s, est, setweights);
}

namespace {

// Asks whether to change the weights just shown and reads them.
void change_page(MeasurementTable& m, int first, int last, bool last_page) {
  plat::cputs("\r\nDo you want to change any of the above weights ? (Y or N)");
  const int key = plat::getch();
  plat::cprintf("\r\nSelected the %c option.", key);
  if (key != 'y' && key != 'Y') return;
  if (last_page)
    plat::cprintf("\r\nPlease enter %2d weights, each followed by enter : \r\n", last - first + 1);
  else
    plat::cputs("\r\nPlease type 10 weights, each followed by the enter key : \r\n");
  // A weight that does not parse is asked for again, so that each typed line stays with
  // its measurement.
  for (int k = first; k <= last; ++k) {
    int row = plat::wherey();
    while (plat::scan("%f", m.W[k]) != 1) {
      loadflow::clearlineat(1, row);
      plat::cprintf(" Weight %d must be a number; type it again: ", k);
      row = plat::wherey();
    }
  }
}

}  // namespace

void setweights(MeasurementTable& m, int NM) {
  // Answering Y at the end starts again from the first page, which then shows the weights as
  // changed so far.
  for (;;) {
    plat::clrscr();
    plat::cprintf("\r\nSet weights of %2d State Estimator measurements < 300", NM);
    // Full pages hold ten measurements and the remainder gets a page of its own: NM = 23 gives
    // pages 1 to 10 and 11 to 20, then 21 to 23. With NM = 20 the remainder is 0 and no last page
    // appears; below 10 there is only the last page.
    const int pages = NM / 10, rest = NM - 10 * pages;
    plat::cputs("\r\nType=1=MW(p.u.), type=3=MVAR(p.u.), type=4=V(p.u.)\n\r");
    for (int p = 1; p <= pages; ++p) {
      plat::cprintf("\rMeasurements %2d to %2d are as follows:\n", 10 * p - 9, 10 * p);
      plat::cputs("\r\nNo.   FROM  TO   TYPE   measurement   weight ");
      for (int k = 10 * p - 9; k <= 10 * p; ++k)
        plat::cprintf("\r\n%2d     %2d   %2d    %2d   %8.5f      %8.2e", k, m.MB[k], m.ME[k], m.MT[k],
                      m.ZM[k], m.W[k]);
      change_page(m, 10 * p - 9, 10 * p, false);
      plat::cputs("\r\nHit enter to see the next measurements.");
      plat::getch();
      // The next heading starts on this row: nothing of the request may show past it.
      plat::cputs("\r");
      plat::clreol();
    }
    if (rest > 0) {
      plat::cprintf("\r\nThe last %2d measurements are as follows:\n", rest);
      plat::cputs("\r\nNo.  MB    ME    MT   measurement   weight ");
      for (int k = 10 * pages + 1; k <= NM; ++k)
        plat::cprintf("\r\n%2d    %2d   %2d    %2d     %8.5f     %8.2e", k, m.MB[k], m.ME[k], m.MT[k],
                      m.ZM[k], m.W[k]);
      change_page(m, 10 * pages + 1, NM, true);
    }
    plat::cputs("\r\nDo you want to review the weights ? (Y or N)");
    const int key = plat::getch();
    if (key != 'y' && key != 'Y') return;
  }
}

namespace {

// The injection record that names the bus at the last position, the reference.
int reference_record(const Snapshot& s) {
  // The first matching record wins when several name the bus; with no match the stored NslkRecord
  // is used.
  for (int k = 1; k <= s.Ninj; ++k)
    if (plat::same_name(s.INJNAME[k], s.busname[s.NBUSES])) return k;
  return s.NslkRecord;
}

}  // namespace

bool has_estimate(const Estimator& est) {
  return est.outcome == EstimateOutcome::Converged || est.outcome == EstimateOutcome::BadData;
}

void save_estimate(const Snapshot& s, const Estimator& est) {
  const bool estimated = has_estimate(est);
  const EstimatedFlows flows = estimated_flows(s, est);
  // An end voltage without an estimate keeps the record's reading (p.u.), so that the
  // record stays the case it was.
  auto kV = [&](int bus, float reading) {
    const int p = est.position_of(bus);
    const bool known = estimated && p != 0 && est.V_determined(p);
    // In double: a typed Vnominal near the float limit times a voltage above 1 p.u.;
    // beyond the float limit no reader would take the record back.
    const double estimate = static_cast<double>(est.XSTATE[p]) * s.Vnominal;
    return known && plat::within_float_limit(estimate) ? estimate : static_cast<double>(reading) * s.Vnominal;
  };
  // An estimate that rests on an undetermined state is written as a word, which the
  // readers of the case never reach.
  auto values = [](bool known, double a, double b) {
    return known ? plat::format("%7.4f %7.4f", a, b) : "undetermined";
  };
  plat::save_case_file("stat_est.sss", [&](plat::TextFile& f) {
    f.printf("%3d %3d\n", s.Liin, s.Trin);
    // Each record as read (R, X, Y, LINTYPE and a marker), with the measured flows and
    // the estimated end voltages.
    for (int i = 1; i <= s.Liin; ++i)
      f.printf("%3d %s  %3d   %6.3f %6.3f   %6.3f %6.3f  %s %s %6.3f %6.3f %6.3f %3d %7.3f %7.3f\n", i,
               s.Linename[i].c_str(), saved_line_code(s.LINECODE[i], i), s.Pin[i] / 1e6, s.Qin[i] / 1e6,
               s.Pout[i] / 1e6, s.Qout[i] / 1e6, s.busname[s.MP1[i]].c_str(), s.busname[s.MQ1[i]].c_str(),
               s.R100[i], s.X100[i], s.Y100[i], s.LINTYPEread[i], kV(s.MP1[i], s.Vfrom[i]),
               kV(s.MQ1[i], s.Vto[i]));
    f.printf("%3d %3d %7.2f %7.2f\n", reference_record(s), s.Ninj, s.Vnominal, s.Sbase);
    for (int k = 1; k <= s.Ninj; ++k) {
      const int d = record_entry(s, k);
      f.printf("%10s %7.4f %7.4f\n", s.INJNAME[k].c_str(), d == 0 ? 0.0 : s.PBUS[d] / 1e6,
               d == 0 ? 0.0 : s.QBUS[d] / 1e6);
    }
    if (!estimated) return;
    f.printf("The best estimates are printed below: BSMW = %8.3f\n", s.BSMW);
    const double S = s.BSMW;
    for (int k = 1; k <= est.NLINES; ++k) {
      const int l = est.L_sav[k];
      f.printf("%2d line %s from =%2d to %2d MW,MVAR Pin,Qin = %s\n", l, s.Linename[l].c_str(),
               s.jumbus[s.MP1[l]], s.jumbus[s.MQ1[l]],
               values(flows.line_known[l], flows.Pin[l] * S, flows.Qin[l] * S).c_str());
    }
    for (int k = 1; k <= est.NLINES; ++k) {
      const int l = est.L_sav[k];
      f.printf("%2d line %s from =%2d to %2d p.u. Pin,Qin = %s\n", l, s.Linename[l].c_str(),
               s.jumbus[s.MP1[l]], s.jumbus[s.MQ1[l]],
               values(flows.line_known[l], flows.Pout[l] * S, flows.Qout[l] * S).c_str());
    }
    for (int p = 1; p <= est.NBUSES; ++p) {
      const int bus = est.BUSLIST[p];
      const bool known = flows.bus_known[bus];
      f.printf(
          " %s V= %s kV, angle = %s deg Pin= %s Qin = %s\n", s.busname[bus].c_str(),
          estimate_text(est.V_determined(p), 4, static_cast<double>(est.XSTATE[p]) * s.Vnominal).c_str(),
          estimate_text(est.theta_determined(p), 5, est.XSTATE[est.NBUSES + p] * loadflow::kDegreesPerRadian)
              .c_str(),
          estimate_text(known, 4, flows.P[bus] * S).c_str(),
          estimate_text(known, 4, flows.Q[bus] * S).c_str());
    }
  });
}

}  // namespace estimation
