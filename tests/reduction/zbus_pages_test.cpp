/*
 * Drives the bus-to-ground dialogue and the result pages with scripted keys, and checks the text
 * that the results writer puts in a file. Cases come from the fixtures in memory; the pages need
 * compute to have run first, as they show Zbus and Isc, while the dialogue works on the bare case.
 * A CaptureScope has to be open before the routine under test, since it supplies the keys and
 * collects the console. Buses are numbered as the lines name them, so in the example BUS1, BUS3
 * and BUS2 are 1, 2 and 3, and an index of 2 means BUS3.
 */
#include "reduction/zbus_pages.h"

#include <gtest/gtest.h>

#include "tests/harness/session.h"
#include "tests/reduction/zbus_fixtures.h"

using namespace zbustest;
using reduction::FaultStep;

namespace {

// An empty part is found in every text, so table rows with the message "" pass this check whatever
// the console shows.
bool has(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// Returns what the writer puts in the file for one program variant. The file is closed before it
// is read, so that nothing remains in a buffer, and the folder lasts until the text has been
// copied out. The checks are EXPECT because a fatal ASSERT cannot be used in a function that
// returns a value.
std::string results_text(const ZbusCase& c, const reduction::ZbusVariant& v) {
  harness::TempDir dir;
  plat::TextFile f;
  EXPECT_TRUE(f.open("zbus.sss", plat::TextFile::Replace));
  reduction::write_zbus_results(f, c, v);
  EXPECT_TRUE(f.close());
  return harness::read_text("zbus.sss");
}

}  // namespace

// A script answers three questions: change, delete or skip; new elements; mutual coupling. A
// change takes the new name, then position, R and X. Scripts that add elements press one more key,
// k, before the last answer.
TEST(ShuntDialogue, ChangesDeletesAndAddsElementsWithinTheirLimits) {
  struct Row {
    const char* what;
    std::string script;
    std::vector<std::string> buses;  // the elements' buses afterwards
    const char* message;             // a line on the console, or ""
  };
  // The limits in numbers: 0.00004 would be written as 0.0000 with four decimals, so it counts as
  // zero. Three elements plus ten typed make 13, of which 12 are kept, and several may share a
  // bus. Three buses plus A to F make nine, so G is refused.
  const Row rows[] = {
      {"skip", "nnn", {"BUS1", "BUS2", "BUS3"}, ""},
      {"change", "cGEN\n2 1 2\nnn", {"BUS1", "GEN", "BUS3"}, "\nSummary of shunt terms thus far. "},
      {"change to no admittance",
       "cGEN\n2 0 0\nnn",
       {"BUS1", "BUS2", "BUS3"},
       "\n R = X = 0 gives no admittance: the element is not stored."},
      {"change to an impedance the file would hold as 0",
       "cGEN\n2 0.00004 0\nnn",
       {"BUS1", "BUS2", "BUS3"},
       "\n R = X = 0 gives no admittance: the element is not stored."},
      {"change of an element that does not exist", "cGEN\n4 1 2\nnn", {"BUS1", "BUS2", "BUS3"}, ""},
      {"delete", "d1\nnn", {"BUS2", "BUS3"}, ""},
      {"delete out of range", "d-1\nnn", {"BUS1", "BUS2", "BUS3"}, ""},
      {"a name cut to the 9 characters of the case",
       "cGENERATOR12\n2 1 2\nnn",
       {"BUS1", "GENERATOR", "BUS3"},
       ""},
      {"add two, one without admittance",
       "ny2\nG1\n0 5\nG2\n0 0\nkn",
       {"BUS1", "BUS2", "BUS3", "G1"},
       "\n R = X = 0 gives no admittance: the element is not stored."},
      {"add beyond 12 elements",
       "ny10\n" +
           [] {
             std::string s;
             for (int i = 0; i < 10; ++i) s += "BUS1\n0 10\n";
             return s;
           }() +
           "kn",
       {"BUS1", "BUS2", "BUS3", "BUS1", "BUS1", "BUS1", "BUS1", "BUS1", "BUS1", "BUS1", "BUS1", "BUS1"},
       "\n The case holds 12 bus-to-ground elements: no more are added."},
      {"add a tenth bus",
       "ny7\nA\n0 1\nB\n0 1\nC\n0 1\nD\n0 1\nE\n0 1\nF\n0 1\nG\n0 1\nkn",
       {"BUS1", "BUS2", "BUS3", "A", "B", "C", "D", "E", "F"},
       "\n The case would have more than 9 buses: the element is not stored."},
  };
  for (const Row& r : rows) {
    // The dialogue edits the case in place, so each row needs its own.
    auto c = example();
    plat::CaptureScope cap(r.script);
    reduction::shunt_dialogue(*c);
    std::vector<std::string> got;
    for (int k = 1; k <= c->Nshunt; ++k) got.push_back(c->shunt[k].bus.str());
    // Compares names in order, which also shows that deleting element 1 moves the others up
    // without a gap.
    EXPECT_EQ(got, r.buses) << r.what;
    EXPECT_TRUE(has(cap.console(), r.message)) << r.what << "\n" << cap.console();
    EXPECT_FALSE(c->mutual);
  }
  // A capital Y counts as yes. The answer only sets the flag; no coupling is asked for here.
  auto c = example();
  plat::CaptureScope cap("nnY");
  reduction::shunt_dialogue(*c);
  EXPECT_TRUE(c->mutual);
  EXPECT_EQ(
      cap.console(),
      "\n There are  3 busses with shunt impedance 100(real,imag) to ground:\n"
      "\n 1     BUS1 ( 3.8462 19.2308)\n"
      "\n 2     BUS2 ( 1.1187 14.9161)\n"
      "\n 3     BUS3 (300.0000  0.0000)\n"
      "\n Enter c to change, or d to delete a shunt term, n to skip : "
      "\n Do you want to enter a new shunt element? (y/n): "
      "\n Are mutually coupled elements (lines) present ? (y/n) : MUTUAL COUPLING TO BE ENTERED LATER\n");
}

// The keys a, b and c each leave one of the three column pages, and n declines the fault question.
TEST(ZbusPages, ZbusfaultShowsEveryColumnThenAsksForFaults) {
  auto c = example();
  ASSERT_TRUE(compute(*c).ok);
  plat::CaptureScope cap("abcn");
  EXPECT_EQ(reduction::zbus_pages(*c, reduction::zbusfault_variant()), FaultStep::Declined);
  const std::string& t = cap.console();
  EXPECT_TRUE(has(t, "\n   Bus Impedance Matrix Formulation and Short Circuit Calculations 138 kV Base\n"));
  EXPECT_TRUE(
      has(t, plat::format(" OUTPUT  column of Zbus (100 p.u.) At bus       BUS3  Short Ckt I= %8.4f KA  \n",
                          c->Isc[2])));
  EXPECT_TRUE(has(t, plat::format("Zbus bus= 3  j= 1  ( %7.4f    %7.4f )     BUS2 w/r    BUS1\n",
                                  c->Zbus(3, 1).re, c->Zbus(3, 1).im)));
  // 68 is the length of the question with its leading newline, so this proves that it is the last
  // thing shown. Change both together.
  EXPECT_EQ(t.substr(t.size() - 68), "\n Calculate line-to-ground or line-to-line faults (bolted) ? (y/n): ");
  EXPECT_EQ(cap.screen().at(2, 3).fg, plat::LIGHTGREEN);
  EXPECT_EQ(cap.screen().at(2, 3).bg, plat::BLUE);
}

// Column 1 appears before any input, then a number picks the next column. 0, -1 and 4, which lie
// outside 1 to 3, end the pages; the entry x, not a number, shows column 1 again.
TEST(ZbusPages, ZbusmutualShowsTheChosenColumns) {
  struct Row {
    std::string script;
    std::vector<int> columns;
  };
  const Row rows[] = {{"0\n", {1}}, {"3\n2\n4\n", {1, 3, 2}}, {"-1\n", {1}}, {"x\n0\n", {1, 1}}};
  for (const Row& r : rows) {
    auto c = example();
    ASSERT_TRUE(compute(*c).ok);
    plat::CaptureScope cap(r.script);
    reduction::zbus_pages(*c, reduction::zbusmutual_variant());
    std::vector<int> shown;
    const std::string& t = cap.console();
    // The name begins 7 characters after the start of "At bus", past its six letters and a blank,
    // and fills 10 columns. It is turned back into the bus number, with BUS2 as 3.
    for (std::size_t at = t.find("At bus"); at != std::string::npos; at = t.find("At bus", at + 1))
      shown.push_back(t.substr(at + 7, 10) == "      BUS1"   ? 1
                      : t.substr(at + 7, 10) == "      BUS3" ? 2
                                                             : 3);
    EXPECT_EQ(shown, r.columns) << r.script;
    EXPECT_TRUE(has(t, "\n   Bus Impedance Matrix Formulation and Short Circuit Calculations        \n"));
  }
}

// From A, the line of -j0.5 in series with B's element of j0.5 gives 0, a short circuit across A's
// own j1. Zbus(1,1) is therefore 0 although the matrix can still be inverted, and a current
// computed from it would divide by zero.
TEST(ZbusPages, ZeroDiagonalShowsNoCurrentAndTheReason) {
  auto c = make_case({{"A", "B", 0, -0.5f, 0}}, {{"A", 0, 1}, {"B", 0, 0.5f}});
  ASSERT_TRUE(compute(*c).ok);
  plat::CaptureScope cap("0\n");
  reduction::zbus_pages(*c, reduction::zbusmutual_variant());
  EXPECT_TRUE(has(
      cap.console(),
      " OUTPUT  column of Zbus (100 p.u.) At bus          A  Short Ckt I: none, its Zbus diagonal is 0\n"));
  EXPECT_FALSE(has(cap.console(), "nan"));
}

// The first text needs only numbered buses, as their names head the rows and columns.
TEST(ZbusResults, MatrixFaultsAndCouplingsAsSaved) {
  auto c = example();
  {
    plat::CaptureScope cap;
    reduction::findbusses(*c);
  }
  // Not computed: zeros.
  EXPECT_EQ(results_text(*c, reduction::zbusfault_variant()),
            "Bus Impedance Matrix\n"
            "         BUS1            BUS3            BUS2   \n"
            "      BUS1   Isc =    0.000 kA\n( 0.0000   0.0000) ( 0.0000   0.0000) ( 0.0000   0.0000) \n"
            "      BUS3   Isc =    0.000 kA\n( 0.0000   0.0000) ( 0.0000   0.0000) ( 0.0000   0.0000) \n"
            "      BUS2   Isc =    0.000 kA\n( 0.0000   0.0000) ( 0.0000   0.0000) ( 0.0000   0.0000) \n");
  ASSERT_TRUE(compute(*c).ok);
  c->faults = true;
  // The values are the 3-phase, L-L and L-G currents in that order, then the flag that they were
  // computed. Entry 2, BUS3, keeps its default and must give no line.
  c->fault[1] = {1.5f, 1.25f, 2.0f, true};
  c->fault[3] = {3.5f, 3.25f, 4.0f, true};  // bus 2 has none
  c->mutual = true;
  c->Nmutual = 1;
  c->coupling[1] = {"BUS1", "BUS3", 2.0f, "GND", "BUS2"};
  const std::string fault = results_text(*c, reduction::zbusfault_variant());
  EXPECT_TRUE(has(fault, plat::format("      BUS1   Isc = %8.3f kA\n(%7.4f  %7.4f) ", c->Isc[1],
                                      c->Zbus(1, 1).re, c->Zbus(1, 1).im)));
  // Compares up to the end of the text, so it also shows that the zbusfault variant writes no
  // couplings although the case holds one.
  EXPECT_EQ(fault.substr(fault.find("\n       BUS1  3-phase") + 1),
            "       BUS1  3-phase  I=   1.5000 KA,  L-L =   1.2500 kA,  L-G =   2.0000 kA\n"
            "       BUS2  3-phase  I=   3.5000 KA,  L-L =   3.2500 kA,  L-G =   4.0000 kA\n");
  // With faults cleared, the coupling block is the end of the text and can be compared whole,
  // blank lines included.
  c->faults = false;
  const std::string mutual = results_text(*c, reduction::zbusmutual_variant());
  EXPECT_EQ(mutual.substr(mutual.find("\n\nMutual") + 1),
            "\nMutual Couplings\n"
            "         BUS1         BUS3  2.00000\n"
            "          GND         BUS2 \n"
            "\n");
}
