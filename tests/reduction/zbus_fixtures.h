// Small bus impedance cases built in memory, and an admittance matrix formed directly
// from the branch list, for the tests of the bus impedance routines.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "reduction/calczbus.h"
#include "reduction/findbusses_zbus.h"
#include "reduction/zbus_case.h"

namespace zbustest {

using plat::Complex;
using reduction::ComplexMatrix;
using reduction::ZbusCase;

struct Line {
  const char* from;
  const char* to;
  float R, X, Y;
  int type = 1;
};
struct Shunt {
  const char* bus;
  float R, X;
};

inline std::unique_ptr<ZbusCase> make_case(const std::vector<Line>& lines, const std::vector<Shunt>& shunts,
                                           float Vkv = 138.0f, float Sva = 1e8f) {
  auto c = std::make_unique<ZbusCase>();
  for (const Line& l : lines) {
    const int i = ++c->Liin;
    c->Linename[i] = plat::format("L%d", i);
    c->frombus[i] = l.from;
    c->tobus[i] = l.to;
    c->R100[i] = l.R;
    c->X100[i] = l.X;
    c->Y100[i] = l.Y;
    c->LINTYPE[i] = l.type;
  }
  for (const Shunt& s : shunts) c->shunt[++c->Nshunt] = {s.bus, s.R, s.X};
  c->Vnominal = Vkv;
  c->Sbase = Sva;
  return c;
}

// The example of zbus.sss.
inline std::unique_ptr<ZbusCase> example() {
  return make_case({{"BUS1", "BUS3", 0, 3, 0}, {"BUS3", "BUS2", 0, 4, 0}},
                   {{"BUS1", 3.8462f, 19.2308f}, {"BUS2", 1.1187f, 14.9161f}, {"BUS3", 300, 0}});
}

// Numbers the buses and computes Zbus, with the traces captured.
inline reduction::ZbusOutcome compute(ZbusCase& c, const reduction::CouplingStep& couplings = {}) {
  plat::CaptureScope cap;
  reduction::findbusses(c);
  return reduction::calczbus(c, couplings);
}

// Y = sum over branches of a y a^T (a the incidence of the branch), a transformer as the
// two-port of an off-nominal tap alpha on its from side:
//   [[y/alpha^2, -y/alpha], [-y/alpha, y]], y = 1/z.
// The series admittance is rounded to single precision as the programs hold it.
// Out of line, as GCC 12 at -O2 may vectorize a pair of roundings into one.
[[gnu::noinline]] inline double to_float(double x) {
  return static_cast<float>(x);
}

inline ComplexMatrix direct_ybus(const ZbusCase& c) {
  ComplexMatrix Y;
  auto f32 = [](Complex z) { return Complex(to_float(z.re), to_float(z.im)); };
  for (int i = 1; i <= c.Liin; ++i) {
    const int f = c.MP1[i], t = c.MQ1[i];
    const Complex z(c.R100[i], c.X100[i]);
    if (c.LINTYPE[i] == 2) {
      const double a = c.Y100[i];
      const Complex yt = f32(Complex(1.0) / (Complex(a) * z));  // y / alpha
      Y(f, f) += yt / Complex(a);
      Y(t, t) += yt * Complex(a);
      Y(f, t) -= yt;
      Y(t, f) -= yt;
    } else {
      const Complex y = f32(Complex(1.0) / z);
      const Complex half(0.0, c.Y100[i] / 2.0);
      Y(f, f) += y + half;
      Y(t, t) += y + half;
      Y(f, t) -= y;
      Y(t, f) -= y;
    }
  }
  for (int k = 1; k <= c.Nshunt; ++k)
    for (int j = 1; j <= c.NBUSES; ++j)
      if (plat::same_name(c.shunt[k].bus, c.busname[j]))
        Y(j, j) += Complex(1.0) / Complex(c.shunt[k].R, c.shunt[k].X);
  return Y;
}

inline ::testing::AssertionResult near(Complex got, Complex want, double tol) {
  if (std::fabs(got.re - want.re) <= tol && std::fabs(got.im - want.im) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.re << ", " << got.im << ") differs from (" << want.re << ", " << want.im << ")";
}

// Z Y = I over 1..n.
inline void expect_inverse(const ComplexMatrix& Z, const ComplexMatrix& Y, int n, double tol) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      Complex s;
      for (int k = 1; k <= n; ++k) s += Z(i, k) * Y(k, j);
      EXPECT_TRUE(near(s, Complex(i == j ? 1.0 : 0.0), tol)) << "(Z Y)[" << i << "][" << j << "]";
    }
}

// A text as the programs store it: every line ends in CR LF.
inline std::string dos(const std::string& text) {
  std::string s;
  for (char ch : text) s += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return s;
}

}  // namespace zbustest
