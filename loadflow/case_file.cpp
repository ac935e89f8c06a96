#include "loadflow/case_file.h"

#include "loadflow/vclass.h"
#include "platform/console.h"

namespace loadflow {

namespace {

// Whether the two end names of a line are among the first n names of the list. Both are
// compared before either is added, as findbusses does, so a line whose two ends carry
// the same new name adds it twice.
template <typename Names>
void known_ends(const Names& names, int n, const Name10& from, const Name10& to, bool& from_known,
                bool& to_known) {
  from_known = to_known = false;
  for (int j = 1; j <= n; ++j) {
    if (plat::same_name(names[j], from)) from_known = true;
    if (plat::same_name(names[j], to)) to_known = true;
  }
}

}  // namespace

int count_buses(const NetworkCase& c) {
  plat::Table<Name10, 2 * kMaxLines> names;
  int n = 0;
  for (int i = 1; i <= c.Liin; ++i) {
    bool fk, tk;
    known_ends(names, n, c.frombus[i], c.tobus[i], fk, tk);
    if (!fk) names[++n] = c.frombus[i];
    if (!tk) names[++n] = c.tobus[i];
  }
  return n;
}

void readcase(NetworkCase& c, const std::string& text, const CaseForm& form) {
  const char* file = form.file.c_str();
  plat::FieldReader in(text, form.file);
  c.BINTYPE.fill(0);

  in.record("case header");
  c.Liin = in.integer_in("Liin", 0, kMaxLines);
  c.Trin = in.integer("Trin");
  plat::tprintf("from %s Liin = %d Trin = %d\n", file, c.Liin, c.Trin);

  BusTable<Name10> seen;
  int nseen = 0;
  for (int i = 1; i <= c.Liin; ++i) {
    in.record("line record " + std::to_string(i));
    in.integer("line number");
    in.name(c.Linename[i], "line name");
    int code = in.integer("line code");
    float Pin = in.real("Pin"), Qin = in.real("Qin"), Pout = in.real("Pout"), Qout = in.real("Qout");
    in.name(c.frombus[i], "from bus");
    in.name(c.tobus[i], "to bus");
    bool fk, tk;
    known_ends(seen, nseen, c.frombus[i], c.tobus[i], fk, tk);
    if (!fk) {
      if (nseen == kMaxBuses) in.fail("from bus", "a bus beyond the 20 a case can hold");
      seen[++nseen] = c.frombus[i];
    }
    if (!tk) {
      if (nseen == kMaxBuses) in.fail("to bus", "a bus beyond the 20 a case can hold");
      seen[++nseen] = c.tobus[i];
    }
    float R = in.real("R"), X = in.real("X"), Y = in.real("Y");
    c.LINTYPE[i] = in.integer_in("LINTYPE", 0, 2);
    c.Vfrom[i] = in.real("Vfrom");
    c.Vto[i] = in.real("Vto");
    plat::tprintf("from %s %d %s %5.2f  %5.2f  %5.2f  %5.2f %s    %s  %5.4f   %5.4f  %5.4f %5.4f %5.4f\n",
                  file, form.dc || form.rei ? c.LINTYPE[i] : code, c.Linename[i].c_str(), Pin, Qin, Pout,
                  Qout, c.frombus[i].c_str(), c.tobus[i].c_str(), R, X, Y, c.Vfrom[i], c.Vto[i]);
    c.PinMW[i] = Pin;
    c.QinMW[i] = Qin;
    c.PoutMW[i] = Pout;
    c.QoutMW[i] = Qout;
    c.R100[i] = R;
    c.X100[i] = X;
    c.Y100[i] = Y;
    c.Rpu[i] = R / 100;
    c.Xpu[i] = X / 100;
    c.Ypu[i] = c.LINTYPE[i] == 1 ? Y * 0.005f : Y;
    if (form.markers) {
      if (code == 98) c.BINTYPE[i] = 98;
      if (code == 99) c.BINTYPE[c.Liin + i] = 99;
    }
  }

  in.record("base record");
  c.Nslk = in.integer("Nslk");
  c.Ninj = in.integer_in("Ninj", 0, kMaxInjections);
  c.Vnominal = in.real("Vnominal");
  c.Sbase = in.real("Sbase");
  plat::tprintf("from %s Nslk = %d\n", file, c.Nslk);

  for (int i = 1; i <= c.Ninj; ++i) {
    in.record("injection record " + std::to_string(i));
    in.name(c.INJNAME[i], "bus name");
    c.PINJ[i] = in.real("P");
    c.QINJ[i] = in.real("Q");
  }
  // A slack position outside the injection list names no bus; the saved file may hold
  // the slack's bus number there after its record was deleted.
  c.Saveslk =
      InjTable<Name10>::in_range(c.Nslk) && c.Nslk <= c.Ninj && !form.rei ? c.INJNAME[c.Nslk] : Name10();
  c.BSMW = c.Sbase / 1e6f;
  if (form.rei) {
    int NGEN = 0;
    for (int i = 1; i <= c.Ninj; ++i) NGEN += c.PINJ[i] >= 0 ? 1 : 0;
    plat::tprintf("from %s %2d injections specified  NGEN = %d\n", file, c.Ninj, NGEN);
    plat::tprintf("scv factor = %10.4f\n", c.BSMW);
  } else if (form.dc)
    plat::tprintf("from %s %2d injections specified. Slack is bus= %s\n", file, c.Ninj, c.Saveslk.c_str());
  else
    plat::tprintf("from %s injections specified = %d slack bus %10s\n", file, c.Ninj, c.Saveslk.c_str());
  c.solved = false;

  if (!form.dc) apply_vclass(c, form.file);
}

void write_line_record(plat::TextFile& f, int i, const Name10& name, int code, float Pin, float Qin,
                       float Pout, float Qout, const Name10& from, const Name10& to, float R, float X,
                       float Y, int lintype, float Vf, float Vt) {
  f.printf("%3d %s  %3d   %6.3f %6.3f   %6.3f %6.3f  %s %s %6.3f %6.3f %6.3f %3d %7.3f %7.3f\n", i,
           name.c_str(), code, Pin, Qin, Pout, Qout, from.c_str(), to.c_str(), R, X, Y, lintype, Vf, Vt);
}

void savecase(const NetworkCase& c, plat::TextFile& f, const CaseForm& form) {
  f.printf("%3d %3d\n", c.Liin, c.Trin);
  for (int i = 1; i <= c.Liin; ++i) {
    int code = i;
    if (form.markers) {
      if (c.BINTYPE[c.Liin + i] == 99)
        code = 99;
      else if (c.BINTYPE[i] == 98)
        code = 98;
    }
    if (c.solved) {
      auto vmag = [&](int bus) { return BusTable<float>::in_range(bus) ? c.VMAG[bus] : 0.0f; };
      write_line_record(f, i, c.Linename[i], code, c.Pin[i] * c.BSMW, c.Qin[i] * c.BSMW, c.Pout[i] * c.BSMW,
                        c.Qout[i] * c.BSMW, c.frombus[i], c.tobus[i], c.R100[i], c.X100[i], c.Y100[i],
                        c.LINTYPE[i], vmag(c.MP1[i]) * c.Vnominal, vmag(c.MQ1[i]) * c.Vnominal);
    } else {
      write_line_record(f, i, c.Linename[i], code, c.PinMW[i], c.QinMW[i], c.PoutMW[i], c.QoutMW[i],
                        c.frombus[i], c.tobus[i], c.R100[i], c.X100[i], c.Y100[i], c.LINTYPE[i], c.Vfrom[i],
                        c.Vto[i]);
    }
  }
  int slack = c.Nslk;
  for (int k = 1; k <= c.Ninj; ++k)
    if (plat::same_name(c.INJNAME[k], c.Saveslk)) slack = k;
  f.printf("%3d %3d %7.2f %7.2f\n", slack, c.Ninj, c.Vnominal, c.Sbase);
  for (int k = 1; k <= c.Ninj; ++k) f.printf("%s %7.4f %7.4f\n", c.INJNAME[k].c_str(), c.PINJ[k], c.QINJ[k]);
}

}  // namespace loadflow
