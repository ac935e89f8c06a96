// The estimation report pwr_sys.est with the normalized-residual test of every real
// measurement it shows.
//
// With the constant gain, the residual r_m = h_m - z_m has the variance
//   sigma_m^2 = 1/W_m - d_m,   d_m = h0_m^T G^-1 h0_m,
// and the measurement is bad when |r_m| / sigma_m exceeds STEST. A variance that comes
// out not positive (d >= 1, or a weight above 1/d) leaves the test without a standard
// deviation: it then takes 1000, so only a gross residual tests bad.
//
// A state the measurements leave undetermined is written as such, and so is every
// estimate that rests on one; its measurement is not tested.
#include <cmath>

#include "estimation/estimator_core.h"
#include "platform/console.h"

namespace estimation {
namespace {

struct Worst {
  float error = 0.0f;  // largest normalized error above STEST
  int m = 0;           // its measurement, 0 for none
};

struct Tester {
  const Snapshot& snap;
  Estimator& e;
  float STEST;
  BusNames& names;
  plat::TextFile& report;
  Worst worst;
  int untested = 0;

  // d of measurement m: its flat-start row in the reduced order, through Info.
  double diagonal(int m) {
    StateVector g;
    calcgrad1(snap, e, g, m);
    const int NB = e.NBUSES, n = e.reduced();
    for (int i = 1; i <= NB - 1; ++i) g[NB - 1 + i] = g[NB + i];
    double d = 0.0;
    for (int j = 1; j <= n; ++j) {
      double t = 0.0;
      for (int k = 1; k <= n; ++k) t += static_cast<double>(e.Info(j, k)) * g[k];
      d += g[j] * t;
    }
    return d;
  }

  // Tests measurement m and returns its normalized error; a bad one gets its line in
  // the report just before its row.
  float test(int m) {
    const MeasurementTable& tab = e.tab;
    const bool flow = m > tab.NINJ;
    const float d = static_cast<float>(diagonal(m));
    const float w = tab.W[m];
    bool usable = true;
    const float SD = standard_deviation(w, d, usable);
    if (flow && !usable) plat::tprintf("VARIA= %7.3f at K1 =%3d\n", d, m);
    const float error = std::fabs(tab.hX[m] - tab.ZM[m]) / SD;
    if (error > STEST) {
      if (!flow) {
        report.printf("BAD DATA detected for this measurement %3d\n", m);
        plat::tprintf("BAD DATA DETECTED\n");
        plat::tprintf("Diag of Ht*Info inv*H = %7.3f\n", d);
        plat::tprintf("  S.D.  = %7.3f\n", SD);
      } else {
        plat::tprintf("BAD DATA DETECTED\n");
        report.printf("BAD DATA detected for this measurement %3d\n", m);
        plat::tprintf(" %3d Diag of Ht*Info inv*H = %7.3f\n", m, d);
        plat::tprintf("  S.D.  = %7.3f\n", SD);
        if (tab.MT[m] == kVoltage) plat::tprintf(" ON THE LINE FLOW VOLTAGE READING\n");
      }
      if (error > worst.error) {
        worst = {error, m};
        plat::tprintf("Largest residual = %7.3f at %3d\n", error, m);
      }
    }
    return error;
  }

  // The measured value, the normalized error and the estimate of measurement m as its row
  // shows them ("%7.4f %7.4f    %7.4f"); one that rests on an undetermined state is not
  // tested.
  std::string row_values(int m) {
    const MeasurementTable& tab = e.tab;
    if (tab.open[m]) {
      ++untested;
      return plat::format("%7.4f undetermined (not tested)", tab.ZM[m]);
    }
    const float error = test(m);
    return plat::format("%7.4f %7.4f    %7.4f", tab.ZM[m], error, tab.hX[m]);
  }
};

void bus_summary(Tester& t) {
  const Estimator& e = t.e;
  const MeasurementTable& tab = e.tab;
  plat::TextFile& f = t.report;
  f.puts("************************* BUS SUMMARY **************************************\n");
  f.puts("           AC STATE                          INJECTIONS \n");
  f.puts("\n");
  f.puts("BUS      VOLTAGE        ANGLE        meas     NORM.     Zhat\n");
  f.puts("           (pu)          deg.        (pu)     ERR.\n");
  const int NB = e.NBUSES;
  for (int i = 1; i <= NB; ++i) {
    const std::string name = t.names(e.BUSLIST[i]);
    f.printf(" %10s %s %s\n", name.c_str(), estimate_text(e.V_determined(i), 4, e.XSTATE[i]).c_str(),
             estimate_text(e.theta_determined(i), 4, e.XSTATE[NB + i] * 180.0f / CommonData::pi).c_str());
    for (int m = 1; m <= tab.NINJ; ++m) {
      if (tab.MB[m] != i) continue;
      const char* quantity = tab.MT[m] == kRealPower       ? "MW p.u.     "
                             : tab.MT[m] == kReactivePower ? "MVAR p.u.   "
                                                           : "Voltage p.u.";
      f.printf("                         %s%s\n", quantity, t.row_values(m).c_str());
    }
  }
}

void line_flow_summary(Tester& t) {
  const Estimator& e = t.e;
  const MeasurementTable& tab = e.tab;
  plat::TextFile& f = t.report;
  f.puts("******************************* LINE FLOW SUMMARY");
  f.puts(" **************************\n");
  for (int i = 1; i <= e.NBUSES; ++i) {
    const std::string name = t.names(e.BUSLIST[i]);
    f.puts("\n");
    f.puts("\n");
    f.printf("           #%3d  %s  V= %s p.u.\n", e.BUSLIST[i], name.c_str(),
             estimate_text(e.V_determined(i), 3, e.XSTATE[i]).c_str());
    f.puts("                            MEAS.   NORM.      Zhat\n");
    f.puts("  FROM          TO   (pU)           ERR.\n");
    for (int m = tab.NINJ + 1; m <= tab.NM; ++m) {
      if (tab.MB[m] != i) continue;
      const std::string other = t.names(e.BUSLIST[tab.ME[m]]);
      const char* quantity = tab.MT[m] == kRealPower ? "MW  " : tab.MT[m] == kReactivePower ? "MVAR" : "V   ";
      f.printf("%8s %10s  %s  %s\n", name.c_str(), other.c_str(), quantity, t.row_values(m).c_str());
    }
  }
}

}  // namespace

float standard_deviation(float W, float d, bool& usable) {
  usable = d < 1.0f;  // false for a d that is not a number
  if (W == 0.0f || !usable) return 1000.0f;
  const float variance = 1.0f / W - d;
  usable = variance > 0.0f && std::isfinite(variance);
  return usable ? std::sqrt(variance) : 1000.0f;
}

void bad_data_report(const Snapshot& snap, Estimator& e, float STEST, BusNames& names,
                     plat::TextFile& report) {
  Tester t{snap, e, STEST, names, report, {}};
  bus_summary(t);
  line_flow_summary(t);
  if (t.untested > 0)
    report.printf("%3d measurements rest on undetermined states: left out of the bad-data test\n",
                  t.untested);
  if (t.worst.m != 0) {
    e.SAV_BAD[1] = t.worst.m;
    report.printf("Worst Residual %7.4f Detected at Measurement  %3d\n", t.worst.error, t.worst.m);
    report.printf("SAV_BAD= %3d\n", e.SAV_BAD[1]);
    plat::tprintf(" NO CONV BAD DATA\n");
    e.outcome = EstimateOutcome::BadData;
  } else {
    e.SAV_BAD[1] = 0;
    plat::tprintf("Bad_Data= %4d\n", 0);
    plat::tprintf("S.E. CONVERGED  \n");
    e.outcome = EstimateOutcome::Converged;
  }
}

}  // namespace estimation
