// The measurement table of one run: injections by estimation position, flows by saved
// line, then three pseudo-measurements per saved line.
#include "estimation/estimator_core.h"
#include "platform/console.h"

namespace estimation {
namespace {

// Advancing T first makes entries 1-based, so the order of the calls is the order of the table.
// The columns not passed here, such as open, keep the values of the fresh table.
void append(MeasurementTable& m, int MB, int ME, int MT, int ML, int MSIDE, float ZM) {
  const int k = ++m.T;
  m.MB[k] = MB;
  m.ME[k] = ME;
  m.MT[k] = MT;
  m.ML[k] = ML;
  m.MSIDE[k] = MSIDE;
  m.ZM[k] = ZM;
}

// Used for the trace only; the choice of measurements tests the status itself.
int flag(int status) {
  return status > 0 ? 1 : 0;
}

// The injection entry whose data belong to bus b: lineest's switch leaves the data in
// place and names their bus in INJBUS.
int injection_entry(const Snapshot& snap, int b) {
  for (int j = 1; j <= CommonData::MAX_B; ++j)
    if (snap.INJSTAT[j] == 1 && snap.INJBUS[j] == b) return j;
  // With 0 the bus keeps its position and its states but gets no injection measurement.
  return 0;
}

// Positions follow ascending bus number, so the last bus found takes position NBUSES, whose angle
// is the reference.
void injections(const Snapshot& snap, Estimator& e) {
  MeasurementTable& m = e.tab;
  for (int b = 1; b <= CommonData::MAX_B; ++b) {
    if (snap.BSTAT[b] != 1) continue;
    const int s = ++e.NBUSES;
    e.BUSLIST[s] = b;
    plat::tprintf("Bus %3d stat = %2d %7.3f\n", b, snap.BSTAT[b], snap.PBUS[b] / 1.0e6);
    const int j = injection_entry(snap, b);
    if (j == 0) continue;
    // The statuses sit with the data they describe, at entry j.
    const int n = bus_status(j, MeasP);
    plat::tprintf(" Bus=%3d %3d %3d N1=%3d N2=%3d N3=%3d N4=%3d stat = %2d\n", b, j, n, flag(snap.MSTAT[n]),
                  flag(snap.MSTAT[n + 1]), flag(snap.MSTAT[n + 2]), flag(snap.MSTAT[n + 3]), snap.INJSTAT[j]);
    // PBUS is in W, so 50e6 over an Sbase of 100e6 is stored as 0.5. VBUS is already p.u. and is
    // not divided. The status at n + 1, the current, is only traced.
    if (snap.MSTAT[n] > 0) append(m, s, s, kRealPower, 0, 0, snap.PBUS[j] / snap.Sbase);
    if (snap.MSTAT[n + 2] > 0) append(m, s, s, kReactivePower, 0, 0, snap.QBUS[j] / snap.Sbase);
    if (snap.MSTAT[n + 3] > 0) append(m, s, s, kVoltage, 0, 0, snap.VBUS[j]);
  }
  // Must be taken before any flow is appended: measurement_determined treats entries above NINJ as
  // line terms.
  m.NINJ = m.T;
  plat::tprintf("%3d Buses in State Estimation\n ", e.NBUSES);
  if (m.NINJ >= 1) {
    plat::tprintf("%3d Injection Measurements.\n", m.NINJ);
    for (int k = 1; k <= m.NINJ; ++k) plat::tprintf(" %7.3f\n", m.ZM[k]);
  }
}

void flows(const Snapshot& snap, Estimator& e) {
  MeasurementTable& m = e.tab;
  for (int l = 1; l <= CommonData::MAX_L; ++l) {
    if (snap.LMEAS[2 * l - 1] != 1 && snap.LMEAS[2 * l] != 1) continue;
    const int fp = e.position_of(snap.MP1[l]), tp = e.position_of(snap.MQ1[l]);
    if (fp == 0 || tp == 0) continue;  // an end outside the estimate: the line is dropped
    e.L_sav[++e.NLINES] = l;
    const int n = line_status(l, FromEnd, MeasP);
    if (l == 28) {
      plat::tprintf("NLINES=%3d, Line=%3d Bus1=%3d,Bus2=%3d FLAG=%3d N1=%3d\n", e.NLINES, 28, fp, tp,
                    snap.MSTAT[n], n);
      plat::tprintf("I flag=%3d, Q flag=%3d V flag=%3d\n", snap.MSTAT[n + 1], snap.MSTAT[n + 2],
                    snap.MSTAT[n + 3]);
    }
    const float S = snap.Sbase;
    if (snap.MSTAT[n] > 0) append(m, fp, tp, kRealPower, l, kFromEnd, snap.Pin[l] / S);
    if (snap.MSTAT[n + 2] > 0) append(m, fp, tp, kReactivePower, l, kFromEnd, snap.Qin[l] / S);
    if (snap.MSTAT[n + 3] > 0) append(m, fp, tp, kVoltage, l, kFromEnd, snap.Vfrom[l]);
    // At the to end the positions are swapped, so that MB is the measuring end in each entry; the
    // voltage test of measurement_determined relies on it.
    if (snap.MSTAT[n + 4] > 0) append(m, tp, fp, kRealPower, l, kToEnd, snap.Pout[l] / S);
    if (snap.MSTAT[n + 6] > 0) append(m, tp, fp, kReactivePower, l, kToEnd, snap.Qout[l] / S);
    if (snap.MSTAT[n + 7] > 0) append(m, tp, fp, kVoltage, l, kToEnd, snap.Vto[l]);
  }
  m.NFLOW = m.T - m.NINJ;
  // Fixed before the pseudo-measurements raise T: loops up to NM, such as the gain matrix sum,
  // thus leave them out.
  m.NM = m.T;
  plat::tprintf(" %3d Saved lines  \n", e.NLINES);
  for (int k = 1; k <= e.NLINES; ++k) plat::tprintf("%3d  ", e.L_sav[k]);
  plat::tprintf("\n");
  plat::tprintf(" MB ME MT ML Flow Measurements=%3d\n", m.NM);
  for (int k = 1; k <= m.NM; ++k)
    plat::tprintf(" %2d %2d %2d %2d %7.3f\n", m.MB[k], m.ME[k], m.MT[k], m.ML[k], m.ZM[k]);
}

// Saved line k fills entries NM + 3k - 2 to NM + 3k; with NM = 10 the second line has 14, 15 and
// 16.
void pseudo_measurements(const Snapshot& snap, Estimator& e) {
  MeasurementTable& m = e.tab;
  for (int k = 1; k <= e.NLINES; ++k) {
    const int l = e.L_sav[k];
    const int fp = e.position_of(snap.MP1[l]), tp = e.position_of(snap.MQ1[l]);
    // GG and BB are indexed by line number, not by saved position, and must be set before the two
    // appends that copy them.
    series_admittance(snap.Rpu[l], snap.Xpu[l], e.GG[l], e.BB[l]);
    append(m, fp, tp, kSusceptance, l, 0, e.BB[l]);
    append(m, fp, tp, kConductance, l, 0, e.GG[l]);
    if (snap.LINTYPE[l] != 2)
      append(m, fp, tp, kLineShunt, l, 0, snap.Ypu[l]);
    else
      append(m, fp, tp, kTransformer, l, 0, 0.0f);
  }
  plat::tprintf(" NBUSES = %3d  2*NBUSES-1 States+parameters = %3d\n", e.NBUSES,
                2 * e.NBUSES - 1 + 3 * e.NLINES);
}

}  // namespace

// The order of the three steps matters: flows looks up positions that injections assigns, and
// pseudo_measurements walks the lines that flows saved. STEST is only traced here.
void build_measurements(const Snapshot& snap, Estimator& e, float STEST) {
  MeasurementTable& m = e.tab;
  m = MeasurementTable{};
  e.N_EL = 1;
  e.NBUSES = 0;
  e.NLINES = 0;
  e.BUSLIST.fill(0);
  e.L_sav.fill(0);
  e.GG.fill(0.0f);
  e.BB.fill(0.0f);
  // Vectors left from an earlier run would mark states of this one as undetermined until info
  // finds new ones.
  e.null_space.clear();
  plat::tprintf("BEGIN STATE ESTIMATION STEST = %7.3f \n", STEST);
  plat::tprintf("Bus inj status = %2d \n", snap.INJSTAT[1]);
  plat::tprintf("\n");
  plat::tprintf("Start Measurement Construction\n");
  injections(snap, e);
  flows(snap, e);
  pseudo_measurements(snap, e);
}

}  // namespace estimation
