// Series impedance of a single or double-hung 3-phase line with up to three grounded
// shield wires, ohms per mile at 60 Hz.
//
// Earth return by Carson's approximation with fixed earth constants (rho = 100 ohm-m,
// f = 60 Hz): every wire gets the earth resistance re and the earth reactance
// xe = k log10(De), De = 2162.5361 sqrt(rho / f) feet, k = 0.27942 ohm/mile/decade, so
//   self   Zii = (r + re) + j(xa + xe)          (xa: reactance at 1 ft spacing)
//   mutual Zij = re + j(xe - k log10(dij)).
// Grounded shields carry no voltage, so Kron reduction removes them:
//   Zabc = ZAA - ZAS ZSS^-1 ZAS^T,  Zmutual,abc = ZAB - ZBS ZSS^-1 ZAS^T,
// and the sequence matrices are Ainv Z A. Parallel operation of the two circuits
// averages self and mutual terms.
#include "linemodels/calclinez.h"

#include <cmath>

#include "platform/console.h"
#include "reduction/cinverse.h"

namespace lineimp {

namespace {

constexpr float rho = 100.0f;            // earth resistivity, ohm-m
// Enters only through De. In Carson's formula re and k are proportional to frequency too, and
// their values here are for 60 Hz, so another frequency needs all three changed together.
constexpr float freq = 60.0f;            // Hz
constexpr float re = 0.095304f;          // earth-return resistance, ohms/mile
constexpr double De_factor = 2162.5361;  // feet
constexpr double k = 0.27942;            // ohms/mile per decade of distance
constexpr float parallel_divisor = 2.0f;

// Prints the upper triangle only, which is enough because ZAA and ZAB are both filled symmetric.
void trace_upper(const ComplexMatrix4& Z, const char* name) {
  plat::tprintf(" %s = %7.5f  %7.5f  %7.5f  %7.5f  %7.5f  %7.5f \n", name, Z(1, 1).re, Z(1, 1).im, Z(1, 2).re,
                Z(1, 2).im, Z(1, 3).re, Z(1, 3).im);
  plat::tprintf("                         %7.5f  %7.5f  %7.5f  %7.5f \n", Z(2, 2).re, Z(2, 2).im, Z(2, 3).re,
                Z(2, 3).im);
  plat::tprintf("                                           %7.5f  %7.5f \n", Z(3, 3).re, Z(3, 3).im);
  plat::tputs("\n");
}

// Prints all nine elements, since the sequence matrix of an untransposed line need not be
// symmetric.
void trace_rows(const ComplexMatrix4& Z) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) plat::tprintf("%7.5f %7.5f   ", Z(i, j).re, Z(i, j).im);
    plat::tputs("\n");
  }
  plat::tputs("\n");
}

// Ainv ((Zphase - correction) A), each element a sum of products in index order.
ComplexMatrix4 to_sequence(const ComplexMatrix4& Zphase, const ComplexMatrix4& correction,
                           const SequenceOperators& s) {
  // Both matrices have to start at zero, because the loops only add to them.
  ComplexMatrix4 T, Z;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int m = 1; m <= 3; ++m) T(i, j) += (Zphase(i, m) - correction(i, m)) * s.A(m, j);
  // T must be complete before this pass, as each element of Z takes a whole column of it. For a
  // balanced Zphase with self term zs and mutual term zm, and no correction, the product is
  // diagonal: zs + 2 zm at (1,1), zs - zm at (2,2) and (3,3).
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int m = 1; m <= 3; ++m) Z(i, j) += s.Ainv(i, m) * T(m, j);
  return Z;
}

}  // namespace

// Builds ZAA and, for a double-hung line, ZAB from the wire distances, forms the shield
// corrections chkA and chkap, and lets to_sequence subtract and transform them. The trace is
// printed between the steps, so moving a step also moves its output.
SeriesImpedance series_impedance(const LineCase& lc, const SequenceOperators& s) {
  SeriesImpedance out;
  plat::tputs(" Odrim example 2.5.1 from text.\n");
  const bool double_hung = lc.dble > 0;
  const int ns = lc.nshields;

  const linemodels::WireDistances d = linemodels::wire_distances(lc);

  // With 100 / 60 the root is about 1.291, De about 2791.8 feet and xe about 0.9628 ohms/mile.
  const float xe = static_cast<float>(k * std::log10(De_factor * std::sqrt(static_cast<double>(rho / freq))));

  plat::tprintf(" Lightning Shield Two 7 No. 8 Alumoweld, rs=  %7.5f  xas=  %7.5f \n", lc.rs, lc.xas);

  // With the example constants rc = 0.0275 and xa = 0.149 this is about 0.1228 + j1.1119
  // ohms/mile.
  const Complex phase_self(lc.rc + re, lc.xa + xe);
  const Complex shield_self(lc.rs + re, lc.xas + xe);
  // At 34.54 feet the reactance is about 0.9628 - 0.4298 = 0.5330. A distance of zero would make
  // the logarithm infinite, so callers pass only distances between wires in use.
  auto mutual = [xe](float d) { return Complex(re, xe - k * std::log10(static_cast<double>(d))); };

  ComplexMatrix4 ZAA, ZAB;
  ZAA(1, 1) = ZAA(2, 2) = ZAA(3, 3) = phase_self;
  ZAA(1, 2) = ZAA(2, 1) = mutual(d.ab);
  ZAA(1, 3) = ZAA(3, 1) = mutual(d.ac);
  ZAA(2, 3) = ZAA(3, 2) = mutual(d.bc);
  trace_upper(ZAA, "ZAA");
  plat::tprintf(" distance da_a = %7.5f  %7.5f  %7.5f  %7.5f  %7.5f  %7.5f \n", d.aap, d.abp, d.acp, d.bbp,
                d.bcp, d.ccp);
  // For a single circuit the distances to a'b'c' are zero, so ZAB is left unfilled.
  if (double_hung) {
    // filled symmetric: [2][1] takes a-b', not b-a'
    ZAB(1, 1) = mutual(d.aap);
    ZAB(1, 2) = ZAB(2, 1) = mutual(d.abp);
    ZAB(1, 3) = ZAB(3, 1) = mutual(d.acp);
    ZAB(2, 2) = mutual(d.bbp);
    ZAB(2, 3) = ZAB(3, 2) = mutual(d.bcp);
    ZAB(3, 3) = mutual(d.ccp);
    trace_upper(ZAB, "ZAB");
  }

  // Without shields both stay zero and to_sequence subtracts nothing.
  ComplexMatrix4 chkA, chkap;
  if (ns > 0) {
    ComplexMatrix4 ZAS, ZBS, z3, PA, PB;
    // Columns beyond ns get 1 + j0 as filler. With one shield it shows in the second column of the
    // trace, but the products stop at ns and never take it up.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) ZAS(i, j) = j <= ns ? mutual(d.S[i][j]) : Complex(1, 0);
    plat::tprintf(" ZAS = %7.5f  %7.5f  %7.5f  %7.5f \n", ZAS(1, 1).re, ZAS(1, 1).im, ZAS(1, 2).re,
                  ZAS(1, 2).im);
    plat::tprintf(" ZAS = %7.5f  %7.5f  %7.5f  %7.5f \n", ZAS(2, 1).re, ZAS(2, 1).im, ZAS(2, 2).re,
                  ZAS(2, 2).im);
    plat::tprintf(" ZAS = %7.5f  %7.5f  %7.5f  %7.5f\n", ZAS(3, 1).re, ZAS(3, 1).im, ZAS(3, 2).re,
                  ZAS(3, 2).im);
    plat::tputs("\n");
    if (double_hung) {
      // WireDistances has no distances from a'b'c' to the shields, so ZBS comes from ZAS by
      // symmetry: with two shields its column 1 is column 2 of ZAS.
      linemodels::mirror_shield_columns(ZAS, ZBS, ns);
      plat::tputs("\n");
    }

    reduction::ComplexMatrix ZSS;
    for (int j = 1; j <= ns; ++j) ZSS(j, j) = shield_self;
    // The spacings S12, S13 and S23 are zero unless both shields are in use, so each mutual term
    // waits for the count.
    if (ns > 1) ZSS(1, 2) = ZSS(2, 1) = mutual(d.S12);
    if (ns > 2) {
      ZSS(1, 3) = ZSS(3, 1) = mutual(d.S13);
      ZSS(2, 3) = ZSS(3, 2) = mutual(d.S23);
    }
    plat::tprintf(" ZSS 1,1      = %7.5f  %7.5f\n", ZSS(1, 1).re, ZSS(1, 1).im);
    if (ns > 1) {
      plat::tprintf(" ZSS 1,1  1,2 = %7.5f  %7.5f  %7.5f  %7.5f\n", ZSS(1, 1).re, ZSS(1, 1).im, ZSS(1, 2).re,
                    ZSS(1, 2).im);
      plat::tprintf(" ZSS 2,2        %7.5f  %7.5f\n", ZSS(2, 2).re, ZSS(2, 2).im);
    }
    plat::tputs("\n");
    // The inverse replaces ZSS in place. On failure the caller gets solved = false, with the trace
    // printed up to this point.
    if (!reduction::cinverse(ZSS, ns)) return out;
    for (int i = 1; i <= ns; ++i)
      for (int j = 1; j <= ns; ++j) z3(i, j) = ZSS(i, j);
    // With three shields the trace shows only the leading 2 by 2 block; the products below use the
    // full inverse.
    if (ns == 1) {
      plat::tprintf(" ZSS inverse = %7.5f  %7.5f\n", z3(1, 1).re, z3(1, 1).im);
    } else {
      plat::tprintf(" ZSS inverse in z3 = %7.5f  %7.5f  %7.5f  %7.5f\n", z3(1, 1).re, z3(1, 1).im,
                    z3(1, 2).re, z3(1, 2).im);
      plat::tprintf("                   %7.5f  %7.5f  %7.5f  %7.5f\n", z3(2, 1).re, z3(2, 1).im, z3(2, 2).re,
                    z3(2, 2).im);
    }

    plat::tputs("\n");
    plat::tputs("Shield products to A circuit\n");
    // PA = ZSS^-1 ZAS^T, one row per shield and one column per phase. ZAS(i, j) with the phase
    // first does the transposing.
    for (int sh = 1; sh <= ns; ++sh)
      for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= ns; ++j) PA(sh, i) += z3(sh, j) * ZAS(i, j);
        plat::tprintf(" I,J %2d %2d %7.5f  %7.5f\n", sh, i, PA(sh, i).re, PA(sh, i).im);
      }
    if (double_hung) {
      plat::tputs("\n");
      plat::tputs("Shield products to B circuit\n");
      for (int sh = 1; sh <= ns; ++sh)
        for (int i = 1; i <= 3; ++i) {
          for (int j = 1; j <= ns; ++j) PB(sh, i) += z3(sh, j) * ZBS(i, j);
          plat::tprintf(" I,J %2d %2d %7.5f  %7.5f\n", sh, i, PB(sh, i).re, PB(sh, i).im);
        }
      plat::tputs("\n");
    }
    plat::tputs("\n");
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        for (int sh = 1; sh <= ns; ++sh) chkA(i, j) += ZAS(i, sh) * PA(sh, j);
        plat::tprintf("chkA I,J %d %d %7.5f  %7.5f\n", i, j, chkA(i, j).re, chkA(i, j).im);
      }
    plat::tputs("\n");
    if (double_hung) {
      // PA serves again because the currents of abc drive the shields; ZBS then carries the effect
      // to a'b'c', whose phases are the rows here.
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
          for (int sh = 1; sh <= ns; ++sh) chkap(i, j) += ZBS(i, sh) * PA(sh, j);
          plat::tprintf("chkap I,J %d %d %7.5f  %7.5f\n", i, j, chkap(i, j).re, chkap(i, j).im);
        }
      plat::tputs("\n");
      plat::tputs("\n");
    }
  }

  out.Z012 = to_sequence(ZAA, chkA, s);
  // Index 1 is zero sequence and index 2 positive sequence, hence (2, 2) for Z1.
  out.Z1 = out.Z012(2, 2);
  out.Z0 = out.Z012(1, 1);
  plat::tputs("Symmetrical Components\n");
  trace_rows(out.Z012);
  plat::tputs("SINGLE LINE IN OPERATION\n");
  plat::tprintf("Positive Sequence Impedance = %7.5f %7.5f Ohms/mile\n", out.Z1.re, out.Z1.im);
  plat::tprintf("    Zero Sequence Impedance = %7.5f %7.5f Ohms/mile\n", out.Z0.re, out.Z0.im);
  plat::tputs("\n");
  if (double_hung) {
    out.Zmutual = to_sequence(ZAB, chkap, s);
    const Complex divisor(parallel_divisor);
    // In parallel each circuit carries half the total current, so the voltage drop is (self +
    // mutual) times I / 2.
    out.Z1parallel = (out.Z1 + out.Zmutual(2, 2)) / divisor;
    out.Z0parallel = (out.Z0 + out.Zmutual(1, 1)) / divisor;
    plat::tputs("Mutual Couplings\n");
    trace_rows(out.Zmutual);
    plat::tputs("PARALLEL OPERATION\n");
    plat::tprintf("Positive Sequence Impedance = %7.5f %7.5f Ohms/mile\n", out.Z1parallel.re,
                  out.Z1parallel.im);
    plat::tprintf("    Zero Sequence Impedance = %7.5f %7.5f Ohms/mile\n", out.Z0parallel.re,
                  out.Z0parallel.im);
  }
  out.solved = true;
  return out;
}

void calclinez(LineImp& c) {
  const SeriesImpedance z = series_impedance(c.line, c.ops);
  // Must be the same test as in series_impedance: averaging with a Zmutual left at zero would
  // halve the impedance.
  const bool double_hung = c.line.dble > 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // a singular shield matrix leaves no impedance to show
      Complex v;
      if (z.solved)
        v = double_hung ? Complex((z.Z012(i, j).re + z.Zmutual(i, j).re) / parallel_divisor,
                                  (z.Z012(i, j).im + z.Zmutual(i, j).im) / parallel_divisor)
                        : z.Z012(i, j);
      c.Result012.re[i][j] = static_cast<float>(v.re);
      c.Result012.im[i][j] = static_cast<float>(v.im);
    }
  // After a single line or a singular shield matrix the earlier coupling matrix is kept.
  if (z.solved && double_hung) c.Zmutual = z.Zmutual;
}

}  // namespace lineimp
