// Shunt admittance of a single or double-hung 3-phase line with up to three grounded
// shield wires, microsiemens per mile at 60 Hz, by the method of images.
//
// Wire i's voltage is V = (1 / 2 pi eps0) sum_j Pij q_j with the potential coefficients
//   Pii = log10(2 h_i / r_i),  Pij = log10(D'ij / dij)   (decades; D' to the image below ground).
// The radius comes from the capacitive reactance at 1 ft spacing, x' = 0.0683 log10(1/r)
// megohm-miles, so r = 10^-(x' / 0.0683) feet. Grounded shields are eliminated as in the
// series case, P = PAA - PAS PSS^-1 PAS^T; the sequence coefficients are Ainv (jP) A and
//   Y012 = -14.658648 (Ainv jP A)^-1,  14.658648 = 2 pi f 2 pi eps0 (1609.344 m) / ln 10 * 1e6,
// with twice the factor for the two circuits of a double-hung line in parallel.
#include "linemodels/calcliney.h"

#include <cmath>

#include "platform/console.h"
#include "reduction/cinverse.h"

namespace lineadm {

namespace {

constexpr float image_factor = 2.0f;
constexpr double factor_single = -14.658648355237577;
constexpr double factor_double = -29.317296710475155;
constexpr double omega = 376.9911184;  // rad/s at 60 Hz

// D'(p, q): distance from p to the image of q below ground.
float image_distance(Complex p, Complex q) {
  const float dx = static_cast<float>(p.re - q.re);
  const float sy = static_cast<float>(p.im + q.im);
  return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(sy) * sy));
}

// A conductor to its own partner's image: the partner taken at the conductor's height.
float partner_image_distance(Complex p, Complex primed) {
  const float dx = static_cast<float>(p.re - primed.re);
  const float h2 = static_cast<float>(image_factor * p.im);
  return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(h2) * h2));
}

float twice_height(Complex p) {
  return static_cast<float>(image_factor * p.im);
}

// log10 of a quotient formed in single precision
float lg(float num, float den) {
  return static_cast<float>(std::log10(static_cast<double>(num / den)));
}

void trace_upper(const Coefficients& Z, const char* name) {
  plat::tprintf(" %s = %7.5f  %7.5f  %7.5f\n", name, Z(1, 1), Z(1, 2), Z(1, 3));
  plat::tprintf("                %7.5f  %7.5f\n", Z(2, 2), Z(2, 3));
  plat::tprintf("                         %7.5f\n", Z(3, 3));
  plat::tputs("\n");
}

}  // namespace

ShuntAdmittance shunt_admittance(const LineCase& lc, const SequenceOperators& s) {
  ShuntAdmittance out;
  plat::tputs("\n");
  const bool double_hung = lc.dble > 0;
  const int ns = lc.nshields;
  const Complex a = lc.phase(1, 1), b = lc.phase(2, 1), c = lc.phase(3, 1);
  const Complex ap = lc.phase(1, 2), bp = lc.phase(2, 2), cp = lc.phase(3, 2);

  const linemodels::WireDistances d = linemodels::wire_distances(lc);

  const float Crad = linemodels::wire_radius(lc.xpa);
  plat::tprintf(" Conductors, xa=  %7.4f , xpa=  %7.4f Crad = %7.4f\n", lc.xa, lc.xpa, Crad);
  const float Srad = linemodels::wire_radius(lc.xps);
  plat::tprintf(" Shields, xas=  %7.4f , xps=  %7.4f Srad = %7.4f\n", lc.xas, lc.xps, Srad);

  // images of circuit abc
  const float Iaa = twice_height(a), Iab = image_distance(a, b), Iac = image_distance(a, c);
  const float Ibb = twice_height(b), Ibc = image_distance(b, c), Icc = twice_height(c);
  float Iaap = 0, Iabp = 0, Iacp = 0, Ibbp = 0, Ibcp = 0, Iccp = 0;
  if (double_hung) {
    Iaap = partner_image_distance(a, ap);
    Iabp = image_distance(a, bp);
    Iacp = image_distance(a, cp);
    Ibbp = partner_image_distance(b, bp);
    Ibcp = image_distance(b, cp);
    Iccp = image_distance(c, cp);
  }

  Coefficients ZAA, ZAB, ZAS, ZBS, ZSS, z3, PA, PB, chkA, chkap;
  ZAA(1, 1) = lg(Iaa, Crad);
  ZAA(2, 2) = lg(Ibb, Crad);
  ZAA(3, 3) = lg(Icc, Crad);
  ZAA(1, 2) = ZAA(2, 1) = lg(Iab, d.ab);
  ZAA(1, 3) = ZAA(3, 1) = lg(Iac, d.ac);
  ZAA(2, 3) = ZAA(3, 2) = lg(Ibc, d.bc);
  plat::tputs("\n");
  trace_upper(ZAA, "ZAA");

  float IS[4][4] = {};  // phase i to the image of shield j
  float IS12 = 0, IS13 = 0, IS23 = 0;
  if (ns > 0) {
    for (int j = 1; j <= ns; ++j)
      for (int i = 1; i <= 3; ++i) IS[i][j] = image_distance(lc.phase(i, 1), lc.shield(j));
    if (ns > 1) IS12 = image_distance(lc.shield(1), lc.shield(2));
    if (ns > 2) {
      IS13 = image_distance(lc.shield(1), lc.shield(3));
      IS23 = image_distance(lc.shield(2), lc.shield(3));
    }
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= ns; ++j) ZAS(i, j) = lg(IS[i][j], d.S[i][j]);
    plat::tprintf(" ZAS = %7.5f  %7.5f \n", ZAS(1, 1), ZAS(1, 2));
    plat::tprintf("       %7.5f  %7.5f \n", ZAS(2, 1), ZAS(2, 2));
    plat::tprintf("       %7.5f  %7.5f \n", ZAS(3, 1), ZAS(3, 2));
    plat::tputs("\n");
  }

  if (double_hung) {
    ZAB(1, 1) = lg(Iaap, d.aap);
    ZAB(1, 2) = ZAB(2, 1) = lg(Iabp, d.abp);
    ZAB(1, 3) = ZAB(3, 1) = lg(Iacp, d.acp);
    ZAB(2, 2) = lg(Ibbp, d.bbp);
    ZAB(2, 3) = ZAB(3, 2) = lg(Ibcp, d.bcp);
    ZAB(3, 3) = lg(Iccp, d.ccp);
    trace_upper(ZAB, "ZAB");
    if (ns > 0) linemodels::mirror_shield_columns(ZAS, ZBS, ns);
  }

  if (ns > 0) {
    ZSS(1, 1) = lg(twice_height(lc.shield(1)), Srad);
    plat::tprintf(" ZSS 1,1 = %7.5f \n", ZSS(1, 1));
  }
  if (ns > 1) {
    ZSS(1, 2) = ZSS(2, 1) = lg(IS12, d.S12);
    ZSS(2, 2) = lg(twice_height(lc.shield(2)), Srad);
    plat::tprintf(" ZSS      1,2 = %7.5f\n", ZSS(1, 2));
    plat::tprintf(" ZSS      2,2 = %7.5f\n", ZSS(2, 2));
  }
  if (ns > 2) {
    ZSS(1, 3) = ZSS(3, 1) = lg(IS13, d.S13);
    ZSS(2, 3) = ZSS(3, 2) = lg(IS23, d.S23);
    ZSS(3, 3) = lg(twice_height(lc.shield(3)), Srad);
    plat::tprintf(" ZSS  1,3 = %7.5f\n", ZSS(1, 3));
    plat::tprintf(" ZSS  2,3 = %7.5f\n", ZSS(2, 3));
    plat::tprintf(" ZSS  3,3 = %7.5f\n", ZSS(3, 3));
  }

  if (ns > 0) {
    // (j PSS)^-1 = -j PSS^-1
    ComplexMatrix4 W;
    for (int i = 1; i <= ns; ++i)
      for (int j = 1; j <= ns; ++j) W(i, j) = Complex(0, ZSS(i, j));
    if (!reduction::cinverse(W, ns)) return out;
    plat::tputs("Inverse\n");
    for (int i = 1; i <= ns; ++i)
      for (int j = 1; j <= ns; ++j) {
        z3(i, j) = static_cast<float>(-W(i, j).im);
        plat::tprintf("I,J, z3 = %d  %d  %7.5f\n", i, j, z3(i, j));
      }
    plat::tputs("\n");
  }
  plat::tputs("\n");

  if (ns > 0) {
    plat::tputs("Shield products to A circuit\n");
    for (int sh = 1; sh <= ns; ++sh)
      for (int i = 1; i <= 3; ++i) {
        float sum = 0;
        for (int m = 1; m <= ns; ++m) sum += z3(sh, m) * ZAS(i, m);
        PA(sh, i) = sum;
        plat::tprintf(" I,J %2d %2d %7.5f \n", sh, i, sum);
      }
    if (double_hung) {
      plat::tputs("\n");
      plat::tputs("Shield products to B circuit\n");
      for (int sh = 1; sh <= ns; ++sh)
        for (int i = 1; i <= 3; ++i) {
          float sum = 0;
          for (int m = 1; m <= ns; ++m) sum += z3(sh, m) * ZBS(i, m);
          PB(sh, i) = sum;
          plat::tprintf(" I,J %2d %2d %7.5f \n", sh, i, sum);
        }
      plat::tputs("\n");
    }
    plat::tputs("matrix to Eliminate Shields to A\n");
    plat::tputs("\n");
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        float sum = 0;
        for (int sh = 1; sh <= ns; ++sh) sum += ZAS(i, sh) * PA(sh, j);
        chkA(i, j) = sum;
        plat::tprintf("chkA I,J %d %d %7.5f \n", i, j, sum);
      }
    plat::tputs("\n");
    if (double_hung) {
      plat::tputs("terms which are ZAS*(invZSS)*ZSB for contribution of B\n");
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
          float sum = 0;
          for (int sh = 1; sh <= ns; ++sh) sum += ZAS(i, sh) * PB(sh, j);
          chkap(i, j) = sum;
          plat::tprintf("chkap I,J %d %d %7.5f \n", i, j, sum);
        }
      plat::tputs("\n");
      plat::tputs("\n");
    }
  }

  if (lc.dble < 0) return out;  // refused where it enters; nothing to form

  Coefficients P;  // the phase coefficients with the shields eliminated
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      if (double_hung) {
        P(i, j) = ZAA(i, j) + ZAB(i, j) - chkA(i, j) - chkap(i, j);
        plat::tprintf("%2d %2d %7.5f\n", i, j, P(i, j));
      } else {
        P(i, j) = ZAA(i, j) - chkA(i, j);
      }
    }
  ComplexMatrix4 T, N;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int m = 1; m <= 3; ++m) T(i, j) += Complex(0, P(i, m)) * s.A(m, j);
  plat::tputs(double_hung ? "double-hung log10 matrix before inversion.\n"
                          : "log10 elements before inversion and miles coefficients.\n");
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      for (int m = 1; m <= 3; ++m) N(i, j) += s.Ainv(i, m) * T(m, j);
      plat::tprintf("%2d %2d %7.5f %7.5f\n", i, j, N(i, j).re, N(i, j).im);
    }
  plat::tputs("\n");
  if (!reduction::cinverse(N, 3)) return out;
  const double factor = double_hung ? factor_double : factor_single;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) out.Y012(i, j) = Complex(N(i, j).re * factor, N(i, j).im * factor);
  const ComplexMatrix4& Y = out.Y012;
  plat::tprintf("Y terms out of inverse 1,1 =%7.5f 2,2= %7.5f 3,3 = %7.5f\n", Y(1, 1).im, Y(2, 2).im,
                Y(3, 3).im);
  out.B0 = static_cast<float>(Y(1, 1).im);
  out.B1 = static_cast<float>(Y(2, 2).im);
  out.C1 = static_cast<float>(out.B1 / omega);
  plat::tputs(double_hung ? "WITH MUTUAL COUPLING \n" : "SINGLE LINE OPERATION\n");
  plat::tprintf("          Zero Sequence Susceptance = %10.6f MicroSiemens/mile\n", out.B0);
  plat::tprintf("Shunt Positive Sequence Susceptance = %10.6f MicroSiemens/mile\n", out.B1);
  if (double_hung)
    plat::tprintf("Y1 capacitance = %10.6f  microFarads\n", out.C1);
  else
    plat::tprintf("Y1 capacitance = %10.6f microFarads\n", out.C1);
  out.solved = true;
  return out;
}

void calcliney(LineAdm& c) {
  const ShuntAdmittance y = shunt_admittance(c.line, c.ops);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // a singular matrix leaves no admittance to show
      c.Result012.re[i][j] = y.solved ? static_cast<float>(y.Y012(i, j).re) : 0.0f;
      c.Result012.im[i][j] = y.solved ? static_cast<float>(y.Y012(i, j).im) : 0.0f;
    }
}

}  // namespace lineadm
