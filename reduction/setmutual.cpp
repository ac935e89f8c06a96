// With the primitive impedance matrix of a coupled pair
//   Zp = [[z1, jXm], [jXm, z2]],   det = z1 z2 + Xm^2,
//   Zp^-1 = [[z2, -jXm], [-jXm, z1]] / det,
// the own admittance 1/z1 already in the nodal matrix becomes z2/det by adding
//   d11 = z2/det - 1/z1 = -Xm^2 / (det z1)   (and d22 likewise),
// and the pair gains the transfer term y12 = -jXm/det between its two branches, placed
// with the incidence of each branch (+ at its from node p, - at its to node q).
#include "reduction/setmutual.h"

#include <vector>

#include "platform/console.h"

namespace reduction {

namespace {

using plat::Complex;

bool is_gnd(const CaseName& n) {
  return plat::same_name(n, std::string_view("GND"));
}

bool joins(const CaseName& a, const CaseName& b, const CaseName& x, const CaseName& y) {
  return (plat::same_name(a, x) && plat::same_name(b, y)) || (plat::same_name(a, y) && plat::same_name(b, x));
}

void key() {
  plat::getch();
}

// One element of an entry and what the dialogue found for it.
struct Found {
  CoupledElement e;
  bool ok = false;
  int line = 0;  // the line found, 0 for a ground element
};

// The line joining `a` and `b` in either direction, the last one in line order.
Found find_line(const ZbusCase& c, const CaseName& a, const CaseName& b) {
  Found f;
  for (int i = 1; i <= c.Liin; ++i)
    if (joins(c.frombus[i], c.tobus[i], a, b)) f.line = i;
  if (f.line == 0) {
    plat::cputs("\r\nError--Line not specified.\r");
    key();
    return f;
  }
  const int i = f.line;
  plat::cprintf("Mutual  %10s to %10s\r\n", c.frombus[i].c_str(), c.tobus[i].c_str());
  f.e = {Complex(c.R100[i], c.X100[i]), c.MP1[i], c.MQ1[i]};
  f.ok = true;
  return f;
}

// The element between ground and bus `name`: the last bus-to-ground element there.
Found find_ground(const ZbusCase& c, const CaseName& name, float Xm) {
  Found f;
  int bus = 0, k = 0;
  for (int j = 1; j <= c.NBUSES; ++j)
    if (plat::same_name(c.busname[j], name)) bus = j;
  for (int s = 1; s <= c.Nshunt; ++s)
    if (plat::same_name(c.shunt[s].bus, name)) k = s;
  if (bus == 0) {
    plat::cputs("Error in mutual specification. Restart.\r\n");
    key();
    return f;
  }
  if (k == 0) {
    plat::cprintf("Error in mutual coupling: bus %s has no element to ground. Restart.\r\n", name.c_str());
    key();
    return f;
  }
  plat::cprintf("Mutual        GND  to %10s    %7.5f \r\n", c.busname[bus].c_str(), Xm);
  f.e = {Complex(c.shunt[k].R, c.shunt[k].X), 0, bus};
  f.ok = true;
  return f;
}

Found find_element(const ZbusCase& c, const CaseName& a, const CaseName& b, float Xm) {
  if (is_gnd(a)) return find_ground(c, b, Xm);
  if (is_gnd(b)) return find_ground(c, a, Xm);
  return find_line(c, a, b);
}

void refuse(const char* why) {
  plat::cprintf("\r\n%s This coupling is left out. Hit any key.\r\n", why);
  key();
}

// Reads, checks and applies one coupling.
void one_entry(ZbusCase& c, bool keep_records) {
  CaseName F1, T1, F2, T2;
  float Xm = 0.0f;
  plat::clrscr();
  plat::cputs("Setmutual routine. Use only GND for a ground connection. Enter the\r\n");
  plat::cputs("mutual line from-bus name, to-bus name, and mutual reactance. ");
  const bool Xm_read = plat::scan("%s %s %f", F1, T1, Xm) == 3;
  plat::cputs("Other line from-bus name connects to-bus name, then a return. ");
  plat::scan("%s %s", F2, T2);
  // What did not parse is no coupling of 0: the entry is refused whole.
  if (!Xm_read) return refuse("The mutual reactance is not a number.");

  Found e1 = find_element(c, F1, T1, Xm);
  Found e2 = find_element(c, F2, T2, Xm);
  const bool grounded = is_gnd(F1) || is_gnd(T1) || is_gnd(F2) || is_gnd(T2);
  const bool parallel = joins(F1, T1, F2, T2);
  MutualCouplingRecord rec{F1, T1, Xm, F2, T2};

  if (!grounded) {
    plat::tputs("No connections to ground.\n");
    if (e1.ok) rec.from1 = c.frombus[e1.line], rec.to1 = c.tobus[e1.line];
    if (e2.ok) rec.from2 = c.frombus[e2.line], rec.to2 = c.tobus[e2.line];
    plat::cputs("Directions of mutual coupling, reactance\r\n");
    plat::cprintf("%10s   %10s        %7.5f \r\n", rec.from1.c_str(), rec.to1.c_str(), Xm);
    plat::cprintf("%10s   %10s  \r\n", rec.from2.c_str(), rec.to2.c_str());
  }
  if (parallel) {
    // The first two elements between the same two nodes; their nodes stay those found.
    std::vector<Complex> z;
    if (!grounded) {
      plat::cputs("\rParallel lines\r\n");
      std::vector<int> coupled;
      for (int i = 1; i <= c.Liin; ++i)
        if (joins(c.frombus[i], c.tobus[i], F1, T1)) {
          z.emplace_back(c.R100[i], c.X100[i]);
          coupled.push_back(i);
        }
      // The tap test below looks at the two lines coupled.
      if (coupled.size() >= 2) e1.line = coupled[0], e2.line = coupled[1];
    } else {
      plat::cputs("\rParallel Shunt Lineslines\r\n");
      for (int s = 1; s <= c.Nshunt; ++s)
        if (plat::same_name(c.shunt[s].bus, F1) || plat::same_name(c.shunt[s].bus, T1))
          z.emplace_back(c.shunt[s].R, c.shunt[s].X);
    }
    if (e1.ok && e2.ok && z.size() < 2)
      return refuse("Only one element joins these nodes; it cannot be coupled with itself.");
    if (z.size() >= 2) e1.e.z = z[0], e2.e.z = z[1];
  }
  if (!e1.ok || !e2.ok) return;
  for (const Found* f : {&e1, &e2})
    if (f->line != 0 && c.LINTYPE[f->line] == 2 && c.Y100[f->line] != 1.0f)
      return refuse("A transformer with a tap other than 1 cannot be coupled.");
  if (keep_records && c.Nmutual >= kZbusCouplings) return refuse("Only 4 couplings are kept.");
  if (!add_coupling(c.Ybus, e1.e, e2.e, Xm)) return refuse("The determinant z1*z2 + Xm*Xm is 0.");
  if (keep_records) c.coupling[++c.Nmutual] = rec;
}

}  // namespace

bool add_coupling(ComplexMatrix& Y, const CoupledElement& e1, const CoupledElement& e2, float Xm) {
  const double Xm2 = static_cast<double>(Xm) * Xm;
  const Complex det = e1.z * e2.z + Complex(Xm2);
  if (det.is_zero()) return false;
  const Complex d11 = Complex(-Xm2) / (det * e1.z);
  const Complex d22 = Complex(-Xm2) / (det * e2.z);
  const Complex y12 = Complex(0.0, -static_cast<double>(Xm)) / det;
  const int p1 = e1.p, q1 = e1.q, p2 = e2.p, q2 = e2.q;
  Y(p1, p1) += d11, Y(q1, q1) += d11, Y(p1, q1) -= d11, Y(q1, p1) -= d11;
  Y(p2, p2) += d22, Y(q2, q2) += d22, Y(p2, q2) -= d22, Y(q2, p2) -= d22;
  Y(p1, p2) += y12, Y(q1, q2) += y12, Y(p2, p1) += y12, Y(q2, q1) += y12;
  Y(p1, q2) -= y12, Y(q1, p2) -= y12, Y(p2, q1) -= y12, Y(q2, p1) -= y12;
  return true;
}

void Setmutual(ZbusCase& c, bool keep_records) {
  c.Nmutual = 0;
  for (;;) {
    one_entry(c, keep_records);
    plat::cputs("\r\n Do you want to enter another mutual coupling? (y/n) : ");
    const int k = plat::getch();
    if (k != 'y' && k != 'Y') break;
  }
  plat::tputs("Return from Setmutual\n");
}

}  // namespace reduction
