/*
 * Checks how a dispatch case is read, written and adjusted, without running a whole program. Text
 * enters through read(), which captures the trace, and leaves through written(), which saves into
 * a temporary folder and returns the raw bytes. Joined together they form round trips, judged by
 * expect_same_case within the precision of the file formats. The base case text is the common
 * reference: saved files have CR LF line ends, while the reader accepts either kind.
 */
#include "scheduling/dispatch_case.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "tests/harness/session.h"
#include "tests/scheduling/dispatch_fixture.h"

using scheduling::DispatchCase;

namespace {

// The base case as the programs write it: every value through its row's format.
const char* const base_text =
    "  2   108.125\n"
    "   50.000  100.000\n"
    "    0.000    0.000\n"
    "    0.000    0.000\n"
    "    8.644    7.552\n"
    "   0.10707   0.01416\n"
    "        0        0\n"
    "        0        0\n"
    "        0        0\n"
    "  150.000  170.000\n"
    "  350.000  400.000\n"
    " 0.000103600 0.001649900\n"
    " -0.001545100 0.000056700\n";

DispatchCase read(const std::string& text, std::string* trace = nullptr) {
  // The capture must begin before read_case, since the trace is printed during the read; it is
  // copied out while the scope is still alive.
  plat::CaptureScope cap;
  DispatchCase c;
  scheduling::read_case(text, c);
  if (trace) *trace = cap.trace();
  return c;
}

std::string written(const DispatchCase& c, bool with_results) {
  harness::TempDir dir;
  plat::TextFile f;
  EXPECT_TRUE(f.open("out.sss", plat::TextFile::Replace));
  if (with_results)
    scheduling::write_case(f, c);
  else
    scheduling::write_gencase(f, c);
  // Closing comes before reading back, so that buffered output has reached the file and a failed
  // close is reported.
  EXPECT_TRUE(f.close());
  return harness::read_file("out.sss");
}

// Field by field; floats to the precision of the write formats.
void expect_same_case(const DispatchCase& a, const DispatchCase& b) {
  // A different unit count would make the comparisons below meaningless, so this one is fatal. It
  // leaves only this helper, not the calling test.
  ASSERT_EQ(a.NUNITS, b.NUNITS);
  EXPECT_NEAR(a.Powdis, b.Powdis, 5e-4);
  for (int i = 1; i <= a.NUNITS; ++i) {
    SCOPED_TRACE("unit " + std::to_string(i));
    // Three printed decimals can move a value by half a unit of the last place, 5e-4. Quadt has
    // five decimals and so gets 5e-6, and the loss coefficients with nine get 1e-9. The integer
    // times are compared exactly.
    EXPECT_NEAR(a.Phigh[i], b.Phigh[i], 5e-4);
    EXPECT_NEAR(a.Plow[i], b.Plow[i], 5e-4);
    EXPECT_NEAR(a.Ofset[i], b.Ofset[i], 5e-4);
    EXPECT_NEAR(a.Uincr[i], b.Uincr[i], 5e-4);
    EXPECT_NEAR(a.Quadt[i], b.Quadt[i], 5e-6);
    EXPECT_EQ(a.minup[i], b.minup[i]);
    EXPECT_EQ(a.mindn[i], b.mindn[i]);
    EXPECT_EQ(a.tcold[i], b.tcold[i]);
    EXPECT_NEAR(a.hstrt[i], b.hstrt[i], 5e-4);
    EXPECT_NEAR(a.cstrt[i], b.cstrt[i], 5e-4);
    for (int j = 1; j <= a.NUNITS; ++j) EXPECT_NEAR(a.Bmatrix[i][j], b.Bmatrix[i][j], 1e-9);
  }
}

}  // namespace

TEST(DispatchCase, BaseCaseIsWrittenThroughTheRowFormats) {
  std::string expected = base_text;
  std::string crlf;
  for (char ch : expected) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(written(scheduling::base_case(), false), crlf);
}

TEST(DispatchCase, ReadingTracesAndStartsTheOutputsAtPhigh) {
  std::string trace;
  DispatchCase c = read(base_text, &trace);
  EXPECT_EQ(trace,
            "from econ.sss NUNITS =  2 Powdis =  108.125\n"
            "Bmatrix\n"
            " 0.000103600 0.001649900\n"
            " -0.001545100 0.000056700\n"
            "Data read from old file econ.sss\n");
  expect_same_case(c, scheduling::base_case());
  EXPECT_FLOAT_EQ(c.PN[1], 50.0f);
  EXPECT_FLOAT_EQ(c.PN[2], 100.0f);
}

TEST(DispatchCase, RowsJoinedOrSplitOverLinesReadTheSame) {
  std::string joined, split;
  for (char ch : std::string(base_text)) {
    // Joining puts the whole case on one line; splitting turns each blank into a line end, so
    // padding becomes empty lines. Both work only if the reader goes by values and not by lines.
    joined += ch == '\n' ? ' ' : ch;
    split += ch == ' ' ? '\n' : ch;
  }
  expect_same_case(read(joined), read(base_text));
  expect_same_case(read(split), read(base_text));
  expect_same_case(read("2 108.125\r\n50 100 0 0 0 0 8.644 7.552 0.10707 0.01416 0 0 0 0 0 0\r\n"
                        "150 170 350 400 0.0001036 0.0016499 -0.0015451 0.0000567"),
                   read(base_text));
}

TEST(DispatchCase, SaveReadBackGivesTheSameCaseAndResultLinesAreIgnored) {
  // Values differ between units and between rows, so a swapped column or row shows up in the
  // comparison.
  DispatchCase c = three_units();
  c.Powdis = 432.5f;
  c.Phigh[2] = 150.25f;
  c.Plow[2] = 20.5f;
  c.Quadt[3] = 0.00001f;  // the smallest that the format keeps
  c.minup = {4, 3, 1};
  c.mindn = {2, 5, 1};
  c.tcold = {3, 2, 1};
  c.hstrt = {150, 170, 500};
  c.cstrt = {350, 400, 1100};
  c.Bmatrix[1][3] = -0.123456789f;
  c.PN = {180.123f, 120.5f, 140};
  c.total_cost = 4567.891f;
  c.lamb = 9.876f;
  const std::string text = written(c, true);
  EXPECT_NE(text.find("Cost = $4567.891  Lambda =    9.876 for  432.500 MW\r\n"
                      "Generator dispatch powers are:\r\n"
                      "  180.123  120.500  140.000\r\n"),
            std::string::npos);
  DispatchCase back = read(text);  // CR LF line ends as saved
  expect_same_case(back, c);
  // Written again, the read-back case gives the same twelve rows.
  EXPECT_EQ(written(back, false), text.substr(0, text.find("Cost = $")));
}

TEST(DispatchCase, ZeroQuadtBecomesTheSmallestCurvatureAndIsSavedSo) {
  DispatchCase c = read(base_text);
  c.Quadt[2] = 0.0f;
  scheduling::replace_zero_quadt(c);
  // A nonzero coefficient must stay as it is; only the zero is raised, to 0.0001, which the
  // five-decimal format still keeps as 0.00010.
  EXPECT_FLOAT_EQ(c.Quadt[1], 0.10707f);
  EXPECT_FLOAT_EQ(c.Quadt[2], 0.0001f);
  EXPECT_NE(written(c, false).find("   0.10707   0.00010\r\n"), std::string::npos);
}

TEST(DispatchCase, FileThatDoesNotFitTheTablesIsRefused) {
  struct Bad {
    std::string text, message;
  } cases[] = {
      {"10 100.0\n", "econ.sss: row 1: NUNITS (units, 1 to 9): 10 outside 1..9"},
      {"0 100.0\n", "econ.sss: row 1: NUNITS (units, 1 to 9): 0 outside 1..9"},
      {"2 108.125 50 100 0 0 0 0 8.644 7.552 0.1 0.01 0 0 0 0 0 0 150 170 350 400 0.1 0.2 0.3",
       "econ.sss: row 12, loss-coefficient row 2: Bmatrix: missing (the file ends early)"},
      {"2 108.125 50 x", "econ.sss: row 2: Phigh: not a number: \"x\""},
  };
  // Row numbers in the messages count the whole loss matrix as row 12, after the header and ten
  // unit rows, with its own row number added. The third text has three of the four coefficients,
  // so the second value of loss row 2 is missing.
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.text);
    plat::CaptureScope cap;
    DispatchCase c;
    try {
      scheduling::read_case(b.text, c);
      // Reached only if no exception came. An exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << "read without complaint";
    } catch (const plat::FileFormatError& e) {
      EXPECT_EQ(std::string(e.what()), b.message);
    }
  }
}
