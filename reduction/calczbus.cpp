// Nodal admittance matrix with ground as node 0, in 1/percent:
//   line (LINTYPE 1), z = R + jX, charging Y:  b1 = 1/z in series, jY/2 at each end;
//   transformer (LINTYPE 2), tap alpha on the from side:
//     Yff = 1/(alpha^2 z), Yft = Ytf = -1/(alpha z), Ytt = 1/z,
//   written as b1 = 1/(alpha z) plus (1 - alpha)/(alpha^2 z) at f and (alpha - 1) b1 at t;
//   bus-to-ground element: 1/(R + jX) on its bus's diagonal.
// Zbus = Ybus^-1 over buses 1..NBUSES (percent), and the bolted 3-phase current at bus i
//   Isc = |S 1e-4 / (Zii sqrt(3) V)| kA   (S in VA, V in kV, Z in percent).
#include "reduction/calczbus.h"

#include <cmath>
#include <vector>

#include "platform/console.h"
#include "platform/text.h"
#include "reduction/cinverse.h"

namespace reduction {

namespace {

using plat::Complex;

bool finite(Complex z) {
  return std::isfinite(z.re) && std::isfinite(z.im);
}

bool in_single(Complex z) {
  return plat::within_float_limit(z.re) && plat::within_float_limit(z.im);
}

ZbusOutcome refuse(ZbusCase& c, std::string why) {
  for (int i = 0; i <= kZbusBuses; ++i)
    for (int j = 0; j <= kZbusBuses; ++j) c.Zbus(i, j) = {};
  for (int i = 1; i <= kZbusBuses; ++i) {
    c.Isc[i] = 0.0f;
    c.Isc_ok[i] = false;
  }
  c.zbus_computed = false;
  plat::tprintf("Zbus not computed: %s\n", why.c_str());
  return {false, std::move(why)};
}

// A bus that reaches no bus-to-ground element through the lines, 0 when there is none:
// its part of the network floats, and the admittance matrix is singular.
int floating_bus(const ZbusCase& c) {
  std::vector<bool> reached(static_cast<std::size_t>(c.NBUSES) + 1, false);
  std::vector<int> todo;
  for (int k = 1; k <= c.Nshunt; ++k)
    for (int j = 1; j <= c.NBUSES; ++j)
      if (plat::same_name(c.shunt[k].bus, c.busname[j]) && !reached[static_cast<std::size_t>(j)]) {
        reached[static_cast<std::size_t>(j)] = true;
        todo.push_back(j);
      }
  while (!todo.empty()) {
    const int b = todo.back();
    todo.pop_back();
    for (int i = 1; i <= c.NLINES; ++i) {
      int other = c.MP1[i] == b ? c.MQ1[i] : c.MQ1[i] == b ? c.MP1[i] : 0;
      if (other != 0 && !reached[static_cast<std::size_t>(other)]) {
        reached[static_cast<std::size_t>(other)] = true;
        todo.push_back(other);
      }
    }
  }
  for (int j = 1; j <= c.NBUSES; ++j)
    if (!reached[static_cast<std::size_t>(j)]) return j;
  return 0;
}

// Kept out of line: GCC 12's SLP vectorizer at -O2 drops one of two such roundings
// when it vectorizes the pair.
[[gnu::noinline]] float to_single(double x) {
  return static_cast<float>(x);
}

// Real and imaginary part each rounded to single precision.
Complex single(Complex z) {
  return {to_single(z.re), to_single(z.im)};
}

}  // namespace

std::optional<float> fault_kA(float S, float V, Complex Z, double k, double scale) {
  const Complex d = Z * Complex(k) * Complex(V);
  if (d.is_zero()) return std::nullopt;
  const Complex I = Complex(static_cast<double>(S) * 0.0001) / d;
  const float kA = static_cast<float>(scale * std::sqrt(I.re * I.re + I.im * I.im));
  if (!std::isfinite(kA)) return std::nullopt;
  return kA;
}

ZbusOutcome calczbus(ZbusCase& c, const CouplingStep& couplings) {
  const int n = c.NBUSES;
  if (n < 1 || n > kZbusBuses)
    return refuse(c, plat::format("the case has %d buses; these programs take 1 to %d", n, kZbusBuses));
  for (int i = 0; i <= kZbusBuses; ++i)
    for (int j = 0; j <= kZbusBuses; ++j) c.Ybus(i, j) = c.Zbus(i, j) = {};

  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= c.NLINES; ++j) {
      if (!plat::same_name(c.frombus[j], c.busname[i])) continue;
      const int INN = c.MP1[j], JNN = c.MQ1[j];
      const Complex z(c.R100[j], c.X100[j]);
      const double Y = c.Y100[j];
      const bool transformer = c.LINTYPE[j] == 2;
      const double alpha = Y;
      const Complex b1 = single(transformer ? Complex(1.0) / (Complex(alpha) * z) : Complex(1.0) / z);
      const Complex at_f =
          transformer ? b1 + Complex(1.0 - alpha) / (Complex(alpha * alpha) * z) : b1 + Complex(0.0, Y / 2);
      const Complex at_t = transformer ? b1 + Complex(alpha - 1.0) * b1 : b1 + Complex(0.0, Y / 2);
      // Refused before its admittance is traced: an infinite one is never shown.
      if (!finite(b1) || !finite(at_f) || !finite(at_t))
        return refuse(c, plat::format("line %d (%s) has no finite admittance", j, c.Linename[j].c_str()));
      plat::tprintf("j= %3d INN = %2d JNN = %2d enter admittance b1 = %7.4f %7.4f\n", j, INN, JNN, b1.re,
                    b1.im);
      c.Ybus(INN, INN) += at_f;
      c.Ybus(INN, JNN) -= b1;
      c.Ybus(JNN, JNN) += at_t;
      c.Ybus(JNN, INN) -= b1;
    }

  for (int k = 1; k <= c.Nshunt; ++k) {
    const ShuntElement& e = c.shunt[k];
    plat::tprintf("nsources= %3d bus with shunt term is = %10s\n ", k, e.bus.c_str());
    for (int j = 1; j <= n; ++j) {
      if (!plat::same_name(e.bus, c.busname[j])) continue;
      const Complex y = Complex(1.0) / Complex(e.R, e.X);
      if (!finite(y))
        return refuse(
            c, plat::format("the bus-to-ground element %d at %s has no finite admittance", k, e.bus.c_str()));
      plat::tprintf("bus= %3d has shunt admittance = %7.4f %7.4f\n ", j, y.re, y.im);
      c.Ybus(j, j) += y;
    }
  }

  if (const int b = floating_bus(c); b != 0)
    return refuse(
        c, plat::format("bus %s reaches no bus-to-ground element through lines", c.busname[b].c_str()));

  if (c.mutual && couplings) couplings(c);

  // The copy is traced in single precision: an entry beyond it (a tap near 0) has no
  // value to show.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (!in_single(c.Ybus(i, j)))
        return refuse(c, plat::format("the admittance matrix entry %d,%d is beyond a 32-bit real", i, j));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      c.Zbus(i, j) = c.Ybus(i, j);
      plat::tprintf("Y i,j= %3d %3d  y = %7.4f %7.4f\n ", i, j, static_cast<float>(c.Zbus(i, j).re),
                    static_cast<float>(c.Zbus(i, j).im));
    }
  if (!cinverse(c.Zbus, n)) return refuse(c, "the admittance matrix has a zero pivot");
  plat::tputs("Zbus matrix\n");
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (!finite(c.Zbus(i, j))) return refuse(c, "the impedance matrix is not finite");

  const double sqrt3 = std::sqrt(3.0);
  for (int i = 1; i <= n; ++i) {
    const std::optional<float> I = fault_kA(c.Sbase, c.Vnominal, c.Zbus(i, i), sqrt3);
    c.Isc[i] = I.value_or(0.0f);
    c.Isc_ok[i] = I.has_value();
    for (int j = 1; j <= n; ++j)
      plat::tprintf("i,j= %3d %3d  Z = %7.4f %7.4f\n", i, j, c.Zbus(i, j).re, c.Zbus(i, j).im);
  }
  c.zbus_computed = true;
  plat::tputs("Return from calczbus\n");
  return {true, {}};
}

}  // namespace reduction
