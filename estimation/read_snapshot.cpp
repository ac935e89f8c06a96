// The estimators' reading of p_flow.sss: measured flows in W and var, end currents in
// A, voltages in p.u. of Vnominal, line parameters in p.u., and the status table that
// excludes what the snapshot does not measure.
#include <cmath>

#include "estimation/snapshot.h"
#include "estimation/snapshot_file.h"
#include "platform/console.h"

namespace estimation {

namespace {

constexpr float kW = 1e6f;  // W (var) per MW (MVAR)

// |S| in MVA x 1000 / kV = A, with the sign of the end's real power.
float end_current(float P, float Q, float kV) {
  float I = std::sqrt(P * P + Q * Q) * 1000.0f / kV;
  return P < 0 ? -I : I;
}

void clear_tables(Snapshot& s) {
  s.MSTAT.fill(kAvailable);
  s.BSTAT.fill(0);
  for (int i = 1; i <= CommonData::MAX_L; ++i) s.Pin[i] = s.Qin[i] = s.Pout[i] = s.Qout[i] = s.Ypu[i] = 0;
  s.NBUSES = 0;
  s.Trin = 0;
  s.NLINES = 0;
}

// Values the estimator divides by, refused where the file holds them.
void check_line(plat::FieldReader& in, int i, const LineRecord& r, Variant v) {
  in.record("line record " + std::to_string(i));
  const bool transformer = v == Variant::stateest && r.LINTYPE == 2;
  const float t = transformer ? r.Y : 1.0f;
  // The series admittance is 1 / (Rpu + j Xpu); |Z|^2 must not vanish in single precision.
  const float Rpu = t * r.R / 100, Xpu = t * r.X / 100, D = Rpu * Rpu + Xpu * Xpu;
  if (!(D > 0) || !std::isfinite(D) || !std::isfinite(Rpu / D) || !std::isfinite(Xpu / D))
    in.fail("R, X", "no series impedance to estimate with (a jumper of the power flow)");
}

void convert_line(Snapshot& s, int i, const LineRecord& r) {
  s.Linename[i] = r.Linename;
  s.LMEAS[2 * i - 1] = s.LMEAS[2 * i] = 1;
  s.Pin[i] = r.Pin * kW;
  s.Qin[i] = r.Qin * kW;
  s.Pout[i] = r.Pout * kW;
  s.Qout[i] = r.Qout * kW;
  // A 0 kV end has no current or voltage reading.
  s.Iin[i] = r.Vfrom == 0 ? 0 : end_current(r.Pin, r.Qin, r.Vfrom);
  s.Iout[i] = r.Vto == 0 ? 0 : end_current(r.Pout, r.Qout, r.Vto);
  for (auto [kV, e] : {std::pair{r.Vfrom, FromEnd}, std::pair{r.Vto, ToEnd}})
    if (kV == 0) s.MSTAT[line_status(i, e, MeasI)] = s.MSTAT[line_status(i, e, MeasV)] = kExcluded;
  s.R100[i] = r.R;
  s.X100[i] = r.X;
  s.Y100[i] = r.Y;
  s.LINTYPEread[i] = r.LINTYPE;
  s.LINECODE[i] = r.code;
  s.Rpu[i] = r.R / 100;
  s.Xpu[i] = r.X / 100;
  if (s.variant == Variant::lineest || r.LINTYPE == 1) {
    s.Ypu[i] = r.Y * 0.5f / 100;
    s.LINTYPE[i] = 1;
  } else if (r.LINTYPE == 2) {
    // The transformer's series impedance on the tap side.
    s.Rpu[i] = r.Y * r.R / 100;
    s.Xpu[i] = r.Y * r.X / 100;
    s.Ypu[i] = r.Y;
    s.LINTYPE[i] = 2;
  }
  // A phase shifter keeps no shunt term and LINTYPE's preset: a line to the estimator.
}

// Everything the reading would refuse, found before anything is traced or stored.
void check_snapshot(plat::FieldReader& in, const SnapshotFile& f, Variant v) {
  for (int i = 1; i <= f.header.Liin; ++i) check_line(in, i, f.lines[i], v);
  check_reference_bus(in, f);
}

}  // namespace

int transformer_records(const Snapshot& s) {
  int n = 0;
  for (int i = 1; i <= s.NLINES; ++i)
    if (s.LINTYPEread[i] == 2) ++n;
  return n;
}

void read_snapshot(Snapshot& s, const std::string& text, const std::string& file) {
  plat::FieldReader in(text, file);
  const SnapshotFile f = read_snapshot_file(in);
  check_snapshot(in, f, s.variant);
  const bool traced_buses = s.variant == Variant::stateest;

  clear_tables(s);
  s.Liin = f.header.Liin;
  s.Trin = f.header.Trin;
  for (int i = 1; i <= f.header.Liin; ++i) {
    const LineRecord& r = f.lines[i];
    plat::tprintf("%3d %s     %7.3f %7.3f    %7.3f %7.3f  %s %s %7.3f %7.3f %7.3f\n", r.number,
                  r.Linename.c_str(), r.Pin, r.Qin, r.Pout, r.Qout, r.frombus.c_str(), r.tobus.c_str(), r.R,
                  r.X, r.Y);
    s.NLINES += 1;
    plat::tprintf("indices %3d %3d %4.1f %4.1f \n", i, r.LINTYPE, r.Vfrom, r.Vto);
    convert_line(s, s.NLINES, r);
    plat::tprintf("Line %2d name is : %s\n ", s.NLINES, s.Linename[s.NLINES].c_str());
    number_line_ends(in, i, r, s.busname, s.NBUSES, s.MP1[i], s.MQ1[i], [&](End e, int b) {
      const float kV = e == FromEnd ? r.Vfrom : r.Vto;
      s.BSTAT[b] = s.INJSTAT[b] = 1;
      s.INJBUS[b] = b;
      s.VBUS[b] = kV;
      s.PBUS[b] = s.QBUS[b] = 0;
      if (kV == 0) s.MSTAT[bus_status(b, MeasV)] = kExcluded;
      if (traced_buses)
        plat::tprintf(e == FromEnd ? "NBUSES=%4d %15s V= %7.5f\n" : "NBUSES=%4d %15s Vto=%7.5f\n", b,
                      s.busname[b].c_str(), kV);
    });
  }
  if (s.variant == Variant::lineest && transformer_records(s) > 0)
    plat::tprintf("lineest models the %d transformer records of %s as lines (no tap)\n",
                  transformer_records(s), file.c_str());

  if (s.PRINT >= 1) {
    plat::tputs("\n");
    plat::tprintf("(p.u.) %3d LINE DATA, lower #bus to high #, from file %10s \n", s.NLINES, file.c_str());
    plat::tputs("  L      R        X       Y       inMW     inMVAR      outMW  outMVAR\n");
    for (int i = 1; i <= s.NLINES; ++i)
      plat::tprintf("%3d  %7.5f %7.5f %7.5f %9.3f %9.3f %9.3f %9.3f\n", i, s.Rpu[i], s.Xpu[i], s.Ypu[i],
                    s.Pin[i] / kW, s.Qin[i] / kW, s.Pout[i] / kW, s.Qout[i] / kW);
    plat::tputs("\n");
  }
  // Exactly 0 means not measured.
  for (int i = 1; i <= s.NLINES; ++i) {
    if (s.Pin[i] == 0) s.MSTAT[line_status(i, FromEnd, MeasP)] = kExcluded;
    if (s.Qin[i] == 0) s.MSTAT[line_status(i, FromEnd, MeasQ)] = kExcluded;
    if (s.Pout[i] == 0) s.MSTAT[line_status(i, ToEnd, MeasP)] = kExcluded;
    if (s.Qout[i] == 0) s.MSTAT[line_status(i, ToEnd, MeasQ)] = kExcluded;
  }

  s.NslkRecord = f.base.Nslk;
  s.Ninj = f.base.Ninj;
  s.Vnominal = f.base.Vnominal;
  s.Vbase = f.base.Vnominal;
  s.Sbase = f.base.Sbase;
  s.BSMW = s.Sbase / 1e6f;
  plat::tprintf("%2d injections at p.u.  Sbase = %10.0f, Vbase = %7.0f\n", s.Ninj, s.Sbase, s.Vnominal);
  for (int j = 1; j <= s.NBUSES; ++j) s.VBUS[j] /= s.Vnominal;

  int found = 0;
  for (int k = 1; k <= s.Ninj; ++k) {
    const InjectionRecord& r = f.injections[k];
    s.INJNAME[k] = r.bus;
    plat::tprintf("Injection =%3d %10s  %7.3f %7.3f\n", k, r.bus.c_str(), r.P, r.Q);
    const int j = find_bus(s.busname, s.NBUSES, r.bus.str());
    if (j == 0) continue;
    s.PBUS[j] = r.P * kW;
    s.QBUS[j] = r.Q * kW;
    if (s.variant == Variant::lineest)
      plat::tprintf(" Saved bus=  %2d Bus = %s  V= %7.3f \n", k, s.busname[j].c_str(), s.VBUS[j]);
    // The reference is the bus that injection record Nslk names.
    if (k == s.NslkRecord) {
      s.V_REF = s.VBUS[j];
      found = j;
    }
    if (s.PBUS[j] == 0) s.MSTAT[bus_status(j, MeasP)] = kExcluded;
    if (s.QBUS[j] == 0) s.MSTAT[bus_status(j, MeasQ)] = kExcluded;
  }
  s.Nslk = found;
  plat::tprintf(" Voltage reference = %7.6f  p.u.at bus %3d\n", s.V_REF, found);
  for (int i = 1; i <= s.NLINES; ++i) {
    s.Vfrom[i] = f.lines[i].Vfrom / s.Vnominal;
    s.Vto[i] = f.lines[i].Vto / s.Vnominal;
  }
}

}  // namespace estimation
