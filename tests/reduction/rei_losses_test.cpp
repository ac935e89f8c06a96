// The REI reduction of solved networks against an independent reduction in double
// precision (shunts taken from the row sums of the full bus admittance matrix, the
// augmented network eliminated by a generic complex inverse with pivot search), and
// the loss coefficients against the power flow's own loss.
#include "reduction/rei_losses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/harness/session.h"
#include "tests/reduction/rei_fixture.h"

using reduction::ReiCase;
using rei_fixture::Change;

namespace {

using cd = std::complex<double>;
using Mat = std::vector<std::vector<cd>>;

Mat zeros(int n) {
  return Mat(static_cast<std::size_t>(n), std::vector<cd>(static_cast<std::size_t>(n)));
}

Mat invert(Mat A) {
  const int n = static_cast<int>(A.size());
  Mat X = zeros(n);
  for (int i = 0; i < n; ++i) X[i][i] = 1.0;
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::abs(A[i][k]) > std::abs(A[p][k])) p = i;
    std::swap(A[k], A[p]);
    std::swap(X[k], X[p]);
    const cd d = A[k][k];
    for (int j = 0; j < n; ++j) A[k][j] /= d, X[k][j] /= d;
    for (int i = 0; i < n; ++i)
      if (i != k) {
        const cd f = A[i][k];
        for (int j = 0; j < n; ++j) A[i][j] -= f * A[k][j], X[i][j] -= f * X[k][j];
      }
  }
  return X;
}

cd volt(const ReiCase& c, int bus) {
  return std::polar(double(c.VMAG[bus]), c.VANG[bus] / 57.3);
}

// The reduction computed from scratch, by bus number; the kept buses in c.jumbus order.
struct Reference {
  Mat Yser;            // series network, by bus
  std::vector<cd> sh;  // shunt to ground per bus: the line charging and the two-ports' shunts
  std::vector<cd> H;   // the line charging alone
  cd VR, yR;
  Mat F;                  // kept buses and R
  Mat Z3;                 // kept buses
  std::vector<cd> I;      // kept buses' currents into the network, p.u.
  std::vector<double> p;  // kept buses' MW
  std::vector<cd> cfac;   // current per MW
};

Reference reference(const ReiCase& c) {
  const int N = c.NBUSES;
  Mat Ybus = zeros(N + 1);
  Reference r;
  r.H.assign(static_cast<std::size_t>(N + 1), 0.0);
  for (int l = 1; l <= c.Liin; ++l) {
    // Each record's two-port from its own from bus f to its to bus t.
    const int f = c.MP1[l], t = c.MQ1[l];
    const double R = c.Rpu[l], X = c.Xpu[l] == 0 ? 1e-6 : c.Xpu[l], C = c.Ypu[l];
    const cd y = 1.0 / cd(R, X);
    if (c.LINTYPE[l] == 2) {  // tap C at f
      Ybus[f][f] += y / (C * C), Ybus[t][t] += y;
      Ybus[f][t] -= y / C, Ybus[t][f] -= y / C;
    } else if (c.LINTYPE[l] == 0) {  // shift of C degrees at f
      const cd shift = std::polar(1.0, 3.1415927 * C / 180.0);
      Ybus[f][f] += y, Ybus[t][t] += y;
      Ybus[f][t] -= y * shift, Ybus[t][f] -= y / shift;
    } else {
      const cd H(0, c.LINTYPE[l] == 1 ? C : 0.0);
      Ybus[f][f] += y + H, Ybus[t][t] += y + H;
      Ybus[f][t] -= y, Ybus[t][f] -= y;
      r.H[f] += H, r.H[t] += H;
    }
  }
  r.Yser = Ybus;
  r.sh.assign(static_cast<std::size_t>(N + 1), 0.0);
  for (int k = 1; k <= N; ++k) {
    for (int j = 1; j <= N; ++j) r.sh[k] += Ybus[k][j];
    r.Yser[k][k] -= r.sh[k];
  }
  // Augmented network: buses 1..N, G = N+1, R = N+2 (index 0 unused). Every shunt but a
  // kept bus's charging is a branch to G; the remote bus takes the loads and what the
  // shunts draw but their conductance, which is a loss of the network.
  const int G = N + 1, Rn = N + 2;
  Mat A = zeros(N + 3);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) A[i][j] = r.Yser[i][j];
  cd IT, ST;
  auto to_G = [&](int k, cd y) {
    const cd V = volt(c, k);
    IT += y * V;
    ST += std::norm(V) * std::conj(y);
    A[k][k] += y, A[G][G] += y, A[k][G] -= y, A[G][k] -= y;
  };
  for (int i = 1; i <= c.NELM; ++i) {
    const int k = c.jumbus[i];
    const cd Sdrawn = -cd(c.PINJ[k], c.QINJ[k]) / double(c.BSMW);
    to_G(k, std::conj(Sdrawn) / std::norm(volt(c, k)) + r.sh[k]);
  }
  for (int i = 1; i <= c.NGEN; ++i) {
    const int k = c.jumbus[c.NELM + i];
    if (std::abs(r.sh[k] - r.H[k]) > 0) to_G(k, r.sh[k] - r.H[k]);
  }
  for (int k = 1; k <= N; ++k) ST -= r.sh[k].real() * std::norm(volt(c, k));
  r.VR = ST / std::conj(IT);
  r.yR = -IT / r.VR;
  A[G][G] += r.yR, A[Rn][Rn] += r.yR, A[G][Rn] -= r.yR, A[Rn][G] -= r.yR;
  std::vector<int> E, K;
  for (int i = 1; i <= c.NELM; ++i) E.push_back(c.jumbus[i]);
  E.push_back(G);
  for (int i = 1; i <= c.NGEN; ++i) K.push_back(c.jumbus[c.NELM + i]);
  K.push_back(Rn);
  Mat AEE = zeros(int(E.size()));
  for (std::size_t i = 0; i < E.size(); ++i)
    for (std::size_t j = 0; j < E.size(); ++j) AEE[i][j] = A[E[i]][E[j]];
  const Mat inv = invert(AEE);
  r.F = zeros(int(K.size()));
  for (std::size_t i = 0; i < K.size(); ++i)
    for (std::size_t j = 0; j < K.size(); ++j) {
      cd t;
      for (std::size_t m = 0; m < E.size(); ++m)
        for (std::size_t n = 0; n < E.size(); ++n) t += A[K[i]][E[m]] * inv[m][n] * A[E[n]][K[j]];
      r.F[i][j] = A[K[i]][K[j]] - t;
    }
  Mat Fkk = zeros(c.NGEN);
  for (int i = 0; i < c.NGEN; ++i)
    for (int j = 0; j < c.NGEN; ++j) Fkk[i][j] = r.F[i][j];
  r.Z3 = invert(Fkk);
  for (int i = 0; i < c.NGEN; ++i) {
    const int k = K[i];
    const cd V = volt(c, k), S = cd(c.PINJ[k], c.QINJ[k]) / double(c.BSMW);
    r.I.push_back(std::conj(S / V) - r.H[k] * V);
    r.p.push_back(c.PINJ[k]);
    const double q = c.QINJ[k] + c.BSMW * r.H[k].imag() * std::norm(V);
    const double s = c.PINJ[k] == 0 ? 0 : q / c.PINJ[k];
    r.cfac.push_back(cd(1, -s) / std::conj(V));
  }
  return r;
}

// Complex power into the series network: I^H Z3 I.
cd network_power(const Reference& r) {
  cd sum;
  for (std::size_t i = 0; i < r.I.size(); ++i)
    for (std::size_t j = 0; j < r.I.size(); ++j) sum += std::conj(r.I[i]) * r.Z3[i][j] * r.I[j];
  return sum;
}

// The entries traced under a heading, " %2d %2d %8.3f %8.3f" each.
std::vector<cd> traced(const std::string& trace, const std::string& heading, int n) {
  std::vector<cd> v;
  std::size_t at = trace.find(heading);
  if (at == std::string::npos) return v;
  at += heading.size();
  for (int k = 0; k < n; ++k) {
    int i, j, used = 0;
    double re, im;
    if (std::sscanf(trace.c_str() + at, " %d %d %lf %lf\n%n", &i, &j, &re, &im, &used) != 4) break;
    v.emplace_back(re, im);
    at += static_cast<std::size_t>(used);
  }
  return v;
}

cd traced_pair(const std::string& trace, const std::string& label) {
  double re = NAN, im = NAN;
  std::size_t at = trace.find(label);
  if (at != std::string::npos) std::sscanf(trace.c_str() + at + label.size(), "%lf %lf", &re, &im);
  return {re, im};
}

struct ReductionCase {
  const char* what;
  Change change;
  std::vector<int> kept;  // typed kept buses; empty: by status
};

const ReductionCase kCases[] = {
    {"example, kept by status", {}, {}},
    {"example, slack kept", {}, {6, 5}},
    {"tap transformer at the slack, every kept bus generating", {3, 1.05f, 0, 1, 10.0f, 0.0f}, {}},
    {"the same transformer entered from its other end", {3, 1.05f, 0, 1, 10.0f, 0.0f, 2, true}, {}},
    {"tap transformer away from the slack, three kept buses", {2, 0.95f}, {6, 3, 1}},
    {"tap transformer between load buses", {4, 0.95f}, {6, 3, 1}},
    {"the same transformer entered from its other end", {4, 0.95f, 0, 0, 0, 0, 2, true}, {6, 3, 1}},
    {"tap transformer between kept buses", {7, 1.04f}, {6, 5}},
    {"phase shifter of no shift", {3, 0.0f, 0, 0, 0, 0, 0}, {}},
    {"twin of line 7", {0, 1.0f, 7}, {}},
    {"twin of line 3, slack kept", {0, 1.0f, 3}, {5, 6}},
};

}  // namespace

class ReiLosses : public testing::TestWithParam<ReductionCase> {};

TEST_P(ReiLosses, StagesMatchAnIndependentReductionAndLossesMatchThePowerFlow) {
  harness::TempDir dir;
  const ReductionCase& rc = GetParam();
  ReiCase c = rei_fixture::example(rc.change);
  ASSERT_TRUE(rei_fixture::solve(c));
  if (!rc.kept.empty()) reduction::keep_buses(c, rc.kept);
  std::string trace, why;
  {
    plat::CaptureScope cap;
    why = reduction::rei_losses(c);
    trace = cap.trace();
  }
  ASSERT_EQ(why, "");
  ASSERT_TRUE(c.reduced);
  const Reference r = reference(c);
  const int N = c.NBUSES, NG = c.NGEN;

  // Line charging by position (a transformer has none), admittances by position, the remote bus and the
  // Kron-reduced matrix, as traced.
  std::vector<double> H(std::size_t(N + 1));
  for (int l = 1; l <= c.Liin; ++l)
    if (c.LINTYPE[l] == 1) H[std::size_t(c.MP1[l])] += c.Ypu[l], H[std::size_t(c.MQ1[l])] += c.Ypu[l];
  for (int i = 1; i <= N; ++i) EXPECT_FLOAT_EQ(c.Hterms[i], H[std::size_t(c.jumbus[i])]) << i;
  const std::size_t h = trace.find("H terms\n");
  ASSERT_NE(h, std::string::npos);
  for (int i = 1, at = int(h + 8); i <= N; ++i, at += 10)
    EXPECT_EQ(trace.substr(std::size_t(at), 10), plat::format("  %8.4f", c.Hterms[i])) << i;
  const std::vector<cd> Y = traced(trace, "YYY   Admittances only\n", (N + 1) * (N + 1));
  ASSERT_EQ(Y.size(), std::size_t((N + 1) * (N + 1)));
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      const cd want = r.Yser[c.jumbus[i]][c.jumbus[j]], got = Y[std::size_t((i - 1) * (N + 1) + j - 1)];
      EXPECT_NEAR(got.real(), want.real(), 1e-3) << i << "," << j;
      EXPECT_NEAR(got.imag(), want.imag(), 1e-3) << i << "," << j;
    }
  const cd VR = traced_pair(trace, "Calculated remote voltage ="),
           yR = traced_pair(trace, "Calculated remote admittance =");
  EXPECT_NEAR(VR.real(), r.VR.real(), 1e-3);
  EXPECT_NEAR(VR.imag(), r.VR.imag(), 1e-3);
  EXPECT_NEAR(yR.real(), r.yR.real(), 1e-3);
  EXPECT_NEAR(yR.imag(), r.yR.imag(), 1e-3);
  const std::vector<cd> F = traced(trace, "FINAL Y matrix\n", (NG + 1) * (NG + 1));
  ASSERT_EQ(F.size(), std::size_t((NG + 1) * (NG + 1)));
  for (int i = 0; i <= NG; ++i)
    for (int j = 0; j <= NG; ++j) {
      const cd got = F[std::size_t(i * (NG + 1) + j)], want = r.F[i][j];
      EXPECT_NEAR(got.real(), want.real(), 1e-3 + 1e-5 * std::abs(want)) << i << "," << j;
      EXPECT_NEAR(got.imag(), want.imag(), 1e-3 + 1e-5 * std::abs(want)) << i << "," << j;
    }

  // ZBUS and the loss coefficients.
  double zmax = 0, bmax = 0;
  for (int i = 0; i < NG; ++i)
    for (int j = 0; j < NG; ++j) zmax = std::max(zmax, std::abs(r.Z3[i][j]));
  for (int i = 0; i < NG; ++i)
    for (int j = 0; j < NG; ++j) {
      EXPECT_NEAR(c.Z3(i + 1, j + 1).re, r.Z3[i][j].real(), 1e-5 * zmax) << i << "," << j;
      EXPECT_NEAR(c.Z3(i + 1, j + 1).im, r.Z3[i][j].imag(), 1e-5 * zmax) << i << "," << j;
      const double B = r.Z3[i][j].real() * (std::conj(r.cfac[i]) * r.cfac[j]).real() / c.BSMW;
      bmax = std::max(bmax, std::abs(B));
      EXPECT_NEAR(c.B(i + 1, j + 1), B, 1e-4 * std::abs(B)) << i << "," << j;
      EXPECT_EQ(c.B(i + 1, j + 1), c.B(j + 1, i + 1));
    }
  EXPECT_GT(bmax, 0);

  // The reduced network takes the loss of the solved lines, real and reactive (the
  // reactive loss of the series branches: the lines' less what the shunts draw). The
  // engine's PLOSS, from the specified injections, is off by its residual mismatches.
  const cd S = network_power(r);
  double line_loss = 0, line_q = 0, shunt_q = 0;
  for (int l = 1; l <= c.Liin; ++l) line_loss += c.Pin[l] + c.Pout[l], line_q += c.Qin[l] + c.Qout[l];
  for (int k = 1; k <= N; ++k) shunt_q += r.sh[k].imag() * c.VMAG[k] * c.VMAG[k];
  EXPECT_NEAR(S.real(), line_loss, 1e-4 * line_loss);
  EXPECT_NEAR(S.real(), c.PLOSS, 1e-4);
  EXPECT_NEAR(S.imag(), line_q + shunt_q, 1e-3 * std::abs(line_q + shunt_q));
  // p^T B p is that loss when every kept bus carries real power.
  double pBp = 0;
  bool all_generate = true;
  for (int i = 0; i < NG; ++i) {
    all_generate = all_generate && r.p[i] != 0;
    for (int j = 0; j < NG; ++j) pBp += r.p[i] * c.B(i + 1, j + 1) * r.p[j];
  }
  EXPECT_NEAR(c.BLOSS, pBp, 1e-5 * pBp);
  // (2e-4 MW: single-precision rounding, far below the solution's mismatches)
  EXPECT_NEAR(c.BLOSS, c.BSMW * line_loss, (all_generate ? 1e-4 : 1e-2) * c.BSMW * line_loss + 2e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReiLosses, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReductionCase>& i) {
                           return "case" + std::to_string(i.index);
                         });

TEST(ReiLosses, BusOrderByStatusOrAsTyped) {
  harness::TempDir dir;
  const struct {
    std::vector<int> typed;
    std::vector<int> jumbus;
    int NELM;
  } cases[] = {
      {{}, {2, 3, 4, 5, 1, 6}, 4},  // LNLTAP (0 MW) and TA138 kept, the slack eliminated
      {{6, 5, 1}, {2, 3, 4, 6, 5, 1}, 3},
      {{3}, {1, 2, 4, 5, 6, 3}, 5},
  };
  for (const auto& t : cases) {
    ReiCase c = rei_fixture::example();
    ASSERT_TRUE(rei_fixture::solve(c));
    if (!t.typed.empty()) reduction::keep_buses(c, t.typed);
    plat::CaptureScope cap;
    ASSERT_EQ(reduction::rei_losses(c), "");
    std::string line = "jumbus = ";
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(c.jumbus[i], t.jumbus[std::size_t(i - 1)]) << i;
      EXPECT_EQ(c.NEWORDER[i].str(), c.INJNAME[c.jumbus[i]].str());
      line += plat::format(" %2d ", c.jumbus[i]);
    }
    EXPECT_EQ(c.NELM, t.NELM);
    EXPECT_EQ(c.NGEN, 6 - t.NELM);
    const std::string twice = line + "\n" + line + "\n";
    EXPECT_NE(cap.trace().find(t.typed.empty() ? twice : line + "\n"), std::string::npos);
    EXPECT_EQ(cap.trace().find(twice) != std::string::npos, t.typed.empty());
  }
}

TEST(ReiLosses, RefusedCasesKeepNoResult) {
  harness::TempDir dir;
  struct Refusal {
    const char* what;
    void (*spoil)(ReiCase&);
    const char* reason;
  };
  const Refusal cases[] = {
      {"seven buses", [](ReiCase& c) { c.NBUSES = 7; }, "7 buses; the reduction holds at most 6."},
      {"injections out of bus order", [](ReiCase& c) { std::swap(c.INJNAME[2], c.INJNAME[3]); },
       "injection 2 is not bus 2, LNL138; list one per bus in bus order."},
      {"one injection short", [](ReiCase& c) { c.Ninj = 5; },
       "injection 6 is not bus 6, TA138; list one per bus in bus order."},
      {"one injection too many", [](ReiCase& c) { c.Ninj = 7, c.INJNAME[7] = "EXTRA"; },
       "7 injection records for 6 buses; list one per bus in bus order."},
      {"every bus kept", [](ReiCase& c) { c.status.fill(reduction::Kept); }, "no bus to eliminate."},
      {"every bus eliminated", [](ReiCase& c) { c.status.fill(reduction::Eliminated); }, "no bus to keep."},
      {"a jumper", [](ReiCase& c) { c.Rpu[4] = c.Xpu[4] = 0; },
       "line 4 has R = X = 0: it has no admittance here."},
      {"a phase shift", [](ReiCase& c) { c.LINTYPE[3] = 0, c.Ypu[3] = 2.0f; },
       "line 3 shifts the phase: the reduction holds no phase shift."},
      {"the one eliminated bus draws nothing",
       [](ReiCase& c) {
         c.Ypu[1] = c.Ypu[6] = 0;
         const int typed[] = {2, 3, 4, 5, 6};
         reduction::keep_buses(c, typed);
       },
       "the eliminated buses draw no current: no remote voltage."},
  };
  for (const Refusal& r : cases) {
    ReiCase c = rei_fixture::example();
    ASSERT_TRUE(rei_fixture::solve(c));
    r.spoil(c);
    plat::CaptureScope cap;
    EXPECT_EQ(reduction::rei_losses(c), r.reason) << r.what;
    EXPECT_FALSE(c.reduced) << r.what;
    EXPECT_EQ(cap.trace().find("LOSS COEFFICIENT"), std::string::npos) << r.what;
  }
}

// The loads are held as constant admittances in the reduced network, so B predicts the
// change in loss for a change of a kept generator (the power flow solved again) only
// to first order: within 20 % on the example, over-predicting with the slack
// eliminated and under-predicting with it kept.
TEST(ReiLosses, ChangeOfAKeptGeneratorFollowsThePowerFlowsLoss) {
  harness::TempDir dir;
  auto line_loss_mw = [](const ReiCase& c) {
    double l = 0;
    for (int i = 1; i <= c.Liin; ++i) l += c.Pin[i] + c.Pout[i];
    return l * c.BSMW;
  };
  for (const std::vector<int>& kept : {std::vector<int>{}, std::vector<int>{6, 5}})
    for (float dP : {-5.0f, -1.0f, 1.0f, 5.0f}) {
      SCOPED_TRACE(::testing::Message() << "kept " << kept.size() << " dP " << dP);
      ReiCase c = rei_fixture::example();
      ASSERT_TRUE(rei_fixture::solve(c));
      if (!kept.empty()) reduction::keep_buses(c, kept);
      {
        plat::CaptureScope quiet;
        ASSERT_EQ(reduction::rei_losses(c), "");
      }
      ReiCase d = rei_fixture::example({0, 1.0f, 0, 6, 171.1f + dP, -57.31f});
      ASSERT_TRUE(rei_fixture::solve(d));
      auto pBp = [&](const ReiCase& x) {
        double s = 0;
        for (int i = 1; i <= c.NGEN; ++i)
          for (int j = 1; j <= c.NGEN; ++j)
            s += x.PINJ[c.jumbus[c.NELM + i]] * c.B(i, j) * x.PINJ[c.jumbus[c.NELM + j]];
        return s;
      };
      const double flow = line_loss_mw(d) - line_loss_mw(c), predicted = pBp(d) - pBp(c);
      EXPECT_GT(flow * dP, 0);
      EXPECT_NEAR(predicted, flow, 0.2 * std::abs(flow));
    }
}
