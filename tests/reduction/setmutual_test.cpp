#include "reduction/setmutual.h"

#include <gtest/gtest.h>

#include "reduction/cinverse.h"
#include "tests/reduction/zbus_fixtures.h"

using namespace zbustest;
using reduction::CoupledElement;

namespace {

// A branch of the primitive network: impedance z from node p to node q (0 = ground).
struct Branch {
  Complex z;
  int p, q;
};

// Y = A^T Zprim^-1 A over nodes 0..n: every branch and element of the case in Zprim,
// the coupled pair (a, b, indices into the branch list) with jXm between them.
ComplexMatrix nodal_from_primitive(const std::vector<Branch>& br, int a, int b, float Xm) {
  const int m = static_cast<int>(br.size());
  ComplexMatrix Zp;
  for (int i = 1; i <= m; ++i) Zp(i, i) = br[static_cast<std::size_t>(i - 1)].z;
  Zp(a, b) = Zp(b, a) = Complex(0, Xm);
  EXPECT_TRUE(reduction::cinverse(Zp, m));
  ComplexMatrix Y;
  for (int u = 1; u <= m; ++u)
    for (int v = 1; v <= m; ++v) {
      const Branch &bu = br[static_cast<std::size_t>(u - 1)], &bv = br[static_cast<std::size_t>(v - 1)];
      Y(bu.p, bv.p) += Zp(u, v);
      Y(bu.q, bv.q) += Zp(u, v);
      Y(bu.p, bv.q) -= Zp(u, v);
      Y(bu.q, bv.p) -= Zp(u, v);
    }
  return Y;
}

// The lines and elements of a numbered case as branches, lines first.
std::vector<Branch> branches(const ZbusCase& c) {
  std::vector<Branch> br;
  for (int i = 1; i <= c.Liin; ++i) br.push_back({Complex(c.R100[i], c.X100[i]), c.MP1[i], c.MQ1[i]});
  for (int k = 1; k <= c.Nshunt; ++k)
    for (int j = 1; j <= c.NBUSES; ++j)
      if (plat::same_name(c.shunt[k].bus, c.busname[j]))
        br.push_back({Complex(c.shunt[k].R, c.shunt[k].X), 0, j});
  return br;
}

void expect_buses_equal(const ComplexMatrix& got, const ComplexMatrix& want, int n, double tol) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      EXPECT_TRUE(near(got(i, j), want(i, j), tol)) << "[" << i << "][" << j << "]";
}

// Runs the dialogue on c.Ybus after the matrix is built from c.
struct Dialogue {
  std::string console, trace;
};
Dialogue run_setmutual(ZbusCase& c, const std::string& script, bool records = false) {
  plat::CaptureScope cap(script);
  reduction::findbusses(c);
  c.Ybus = direct_ybus(c);
  reduction::Setmutual(c, records);
  return {cap.console(), cap.trace()};
}

bool has(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

}  // namespace

TEST(AddCoupling, PairBlockBecomesTheInverseOfItsPrimitiveImpedanceMatrix) {
  struct Row {
    const char* what;
    std::vector<Line> lines;
    std::vector<Shunt> shunts;
    int a, b;  // branches coupled (lines first, then elements)
  };
  const std::vector<Shunt> g = {{"A", 0.5f, 10}, {"B", 1, 20}, {"C", 0, 15}};
  const Row rows[] = {
      {"lines in series", {{"A", "B", 1, 8, 0}, {"B", "C", 2, 6, 0}}, g, 1, 2},
      {"lines in opposite directions", {{"A", "B", 1, 8, 0}, {"C", "B", 2, 6, 0}}, g, 1, 2},
      {"parallel lines", {{"A", "B", 1, 8, 0}, {"A", "B", 2, 6, 0}, {"B", "C", 0, 5, 0}}, g, 1, 2},
      {"a line and an element to ground", {{"A", "B", 1, 8, 0}, {"B", "C", 2, 6, 0}}, g, 1, 3},
      {"two elements to ground", {{"A", "B", 1, 8, 0}, {"B", "C", 2, 6, 0}}, g, 3, 5},
  };
  const float Xm = 2.5f;
  for (const Row& r : rows) {
    auto c = make_case(r.lines, r.shunts);
    plat::CaptureScope cap;
    reduction::findbusses(*c);
    const std::vector<Branch> br = branches(*c);
    ComplexMatrix Y = direct_ybus(*c);
    const Branch &b1 = br[static_cast<std::size_t>(r.a - 1)], &b2 = br[static_cast<std::size_t>(r.b - 1)];
    // The series admittances of the lines are held in single precision.
    ASSERT_TRUE(reduction::add_coupling(Y, {b1.z, b1.p, b1.q}, {b2.z, b2.p, b2.q}, Xm));
    expect_buses_equal(Y, nodal_from_primitive(br, r.a, r.b, Xm), 3, 1e-8);
  }
}

TEST(AddCoupling, NoMutualReactanceChangesNothingAndASingularPairIsRefused) {
  auto c = example();
  plat::CaptureScope cap;
  reduction::findbusses(*c);
  ComplexMatrix Y = direct_ybus(*c);
  const ComplexMatrix before = Y;
  ASSERT_TRUE(reduction::add_coupling(Y, {{0, 3}, 1, 2}, {{0, 4}, 2, 3}, 0.0f));
  expect_buses_equal(Y, before, 3, 0.0);
  // j1 * j1 + 1^2 = 0
  EXPECT_FALSE(reduction::add_coupling(Y, {{0, 1}, 1, 2}, {{0, 1}, 2, 3}, 1.0f));
  expect_buses_equal(Y, before, 3, 0.0);
}

TEST(Setmutual, DialogueFindsTheElementsWhateverTheOrderOfTheNames) {
  auto typed = example(), reversed = example();
  Dialogue d = run_setmutual(*typed, "BUS1 BUS3 2.0\nBUS3 BUS2\nn");
  run_setmutual(*reversed, "BUS3 BUS1 2.0\nbus2 bus3\nn");
  expect_buses_equal(reversed->Ybus, typed->Ybus, 3, 0.0);
  expect_buses_equal(typed->Ybus, nodal_from_primitive(branches(*typed), 1, 2, 2.0f), 3, 1e-8);
  EXPECT_EQ(d.console,
            "Setmutual routine. Use only GND for a ground connection. Enter the\n"
            "mutual line from-bus name, to-bus name, and mutual reactance. "
            "Other line from-bus name connects to-bus name, then a return. Mutual        BUS1 to       BUS3\n"
            "Mutual        BUS3 to       BUS2\n"
            "Directions of mutual coupling, reactance\n"
            "      BUS1         BUS3        2.00000 \n"
            "      BUS3         BUS2  \n"
            "\n Do you want to enter another mutual coupling? (y/n) : ");
  EXPECT_EQ(d.trace.substr(d.trace.find("No connections")),
            "No connections to ground.\nReturn from Setmutual\n");
}

TEST(Setmutual, ParallelLinesAndParallelElementsToGround) {
  // The first two lines between A and B are coupled; the third is not.
  auto lines = make_case({{"A", "B", 1, 8, 0}, {"B", "A", 2, 6, 0}, {"A", "B", 3, 9, 0}},
                         {{"A", 0, 10}, {"B", 0, 20}});
  Dialogue d = run_setmutual(*lines, "A B 2.0\nB A\nn");
  EXPECT_TRUE(has(d.console, "\nParallel lines\n"));
  // Both on the nodes of the last line between them (A to B).
  std::vector<Branch> br = branches(*lines);
  br[1].p = 1, br[1].q = 2;
  expect_buses_equal(lines->Ybus, nodal_from_primitive(br, 1, 2, 2.0f), 2, 1e-8);

  auto ground = make_case({{"A", "C", 1, 8, 0}}, {{"C", 0, 10}, {"A", 0, 5}, {"c", 1, 20}});
  d = run_setmutual(*ground, "GND C 1.5\nGND c\nn");
  EXPECT_TRUE(has(d.console, "Mutual        GND  to          C    1.50000 \n"));
  EXPECT_TRUE(has(d.console, "\nParallel Shunt Lineslines\n"));
  expect_buses_equal(ground->Ybus, nodal_from_primitive(branches(*ground), 2, 4, 1.5f), 2, 1e-8);

  // A line coupled with an element to ground adds nothing that a later step reads
  // outside the buses; its block is still the inverse of the primitive matrix.
  auto mixed = make_case({{"A", "C", 1, 8, 0}}, {{"C", 0, 10}, {"A", 0, 5}});
  run_setmutual(*mixed, "A C 1.5\nA GND\nn");
  expect_buses_equal(mixed->Ybus, nodal_from_primitive(branches(*mixed), 1, 3, 1.5f), 2, 1e-8);
}

TEST(Setmutual, EntriesThatCannotBeAppliedAreDiscardedWithTheirMessage) {
  struct Row {
    const char* what;
    std::string script;
    const char* message;
  };
  const Row rows[] = {
      {"unknown line", "BUS1 BUS2 1\nBUS3 BUS2\nkn", "\nError--Line not specified."},
      {"unknown bus to ground", "GND BUS9 1\nGND BUS1\nkn", "Error in mutual specification. Restart.\n"},
      {"bus without an element to ground", "GND BUS4 1\nGND BUS1\nkn",
       "Error in mutual coupling: bus BUS4 has no element to ground. Restart.\n"},
      {"transformer off nominal tap", "BUS3 BUS4 1\nBUS3 BUS2\nkn",
       "\nA transformer with a tap other than 1 cannot be coupled. This coupling is left out. Hit any "
       "key.\n"},
      {"parallel lines, the first an off-nominal transformer", "BUS3 BUS4 1\nBUS4 BUS3\nkn",
       "\nA transformer with a tap other than 1 cannot be coupled. This coupling is left out. Hit any "
       "key.\n"},
      {"one line twice", "BUS1 BUS3 1\nBUS3 BUS1\nkn",
       "\nOnly one element joins these nodes; it cannot be coupled with itself. This coupling is left "
       "out. Hit any key.\n"},
      {"determinant 0", "BUS3 BUS2 4\nBUS1 BUS3\nkn",
       "\nThe determinant z1*z2 + Xm*Xm is 0. This coupling is left out. Hit any key.\n"},
  };
  for (const Row& r : rows) {
    // The last row makes both lines j4: j4 * j4 + 4^2 = 0.
    auto c =
        make_case({{"BUS1", "BUS3", 0, 3, 0}, {"BUS3", "BUS2", 0, 4, 0}, {"BUS3", "BUS4", 0, 2, 1.05f, 2}},
                  {{"BUS1", 0, 10}, {"BUS2", 0, 10}});
    if (std::string(r.what) == "determinant 0") c->X100[1] = 4.0f;
    if (std::string(r.what).starts_with("parallel lines")) {
      // A line of tap 1 after the transformer between BUS3 and BUS4: found last, coupled second.
      const int i = ++c->Liin;
      c->Linename[i] = "L4", c->frombus[i] = "BUS4", c->tobus[i] = "BUS3";
      c->R100[i] = 0, c->X100[i] = 3, c->Y100[i] = 0, c->LINTYPE[i] = 1;
    }
    plat::CaptureScope cap(r.script);
    reduction::findbusses(*c);
    c->Ybus = direct_ybus(*c);
    const ComplexMatrix before = c->Ybus;
    reduction::Setmutual(*c, true);
    EXPECT_TRUE(has(cap.console(), r.message)) << r.what << "\n" << cap.console();
    expect_buses_equal(c->Ybus, before, 4, 0.0);
    EXPECT_EQ(c->Nmutual, 0) << r.what;
  }
}

TEST(Setmutual, KeepsAtMostFourRecordsWithTheirNames) {
  auto c =
      make_case({{"A", "B", 0, 8, 0}, {"B", "C", 0, 6, 0}, {"C", "D", 0, 5, 0}}, {{"A", 0, 10}, {"D", 0, 5}});
  std::string script = "B A 1\nB C\ny";  // stored as the line's own direction A to B
  script += "A B 2\nGND D\ny";           // a coupling with ground keeps the names typed
  script += "B C 3\nC D\ny";
  script += "A B 4\nC D\ny";
  script += "A B 5\nB C\nkn";  // the fifth is left out
  Dialogue d = run_setmutual(*c, script, true);
  ASSERT_EQ(c->Nmutual, 4);
  EXPECT_EQ(c->coupling[1].from1.str(), "A");
  EXPECT_EQ(c->coupling[1].to1.str(), "B");
  EXPECT_EQ(c->coupling[1].from2.str(), "B");
  EXPECT_EQ(c->coupling[1].to2.str(), "C");
  EXPECT_EQ(c->coupling[2].from2.str(), "GND");
  EXPECT_EQ(c->coupling[2].to2.str(), "D");
  EXPECT_FLOAT_EQ(c->coupling[2].Xm, 2.0f);
  EXPECT_FLOAT_EQ(c->coupling[4].Xm, 4.0f);
  EXPECT_TRUE(has(d.console, "\nOnly 4 couplings are kept. This coupling is left out. Hit any key.\n"));

  // The same entries in zbusfault keep no records and apply all five.
  auto f =
      make_case({{"A", "B", 0, 8, 0}, {"B", "C", 0, 6, 0}, {"C", "D", 0, 5, 0}}, {{"A", 0, 10}, {"D", 0, 5}});
  d = run_setmutual(*f, script.substr(0, script.size() - 2) + "n", false);
  EXPECT_EQ(f->Nmutual, 0);
  EXPECT_FALSE(has(d.console, "left out"));
}
