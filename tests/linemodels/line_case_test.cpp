/*
 * Checks the line case record and the geometry rules that guard it. Text goes through
 * read_line_case into a LineCase, or a LineCase goes through write_line_case into a file whose
 * bytes are compared. Faulty records are made by changing one piece of a good text, and the
 * exception's message is compared as a whole, with its line and field. The remaining tests call
 * the geometry functions directly: the check on rounded coordinates, the distances, and the order
 * of shield columns for the second circuit.
 */
#include "linemodels/line_case.h"

#include <gtest/gtest.h>

#include <cmath>

#include "reduction/complex_matrix.h"
#include "tests/harness/session.h"

using linemodels::LineCase;
using linemodels::Program;
using linemodels::RecordFormat;
using plat::Complex;

namespace {

// title_field is the width a title may fill, 29 characters for lineimp and 19 for lineadm, and is
// set before the example is.
LineCase example(Program p) {
  LineCase lc;
  lc.title_field = p == Program::Impedance ? 29 : 19;
  linemodels::set_example(lc, p);
  return lc;
}

// The folder is declared before the file, so it outlives it. The file is closed before reading, so
// that all bytes are on disk, and comes back with its CR LF line ends.
std::string written(const LineCase& lc, RecordFormat f) {
  harness::TempDir dir;
  plat::TextFile file;
  EXPECT_TRUE(file.open("out.sss", plat::TextFile::Replace));
  linemodels::write_line_case(file, lc, f);
  EXPECT_TRUE(file.close());
  return harness::read_file("out.sss");
}

LineCase read(const std::string& text, Program p) {
  LineCase lc;
  lc.title_field = p == Program::Impedance ? 29 : 19;
  plat::FieldReader rd(text, "l_param.sss");
  linemodels::read_line_case(rd, lc, p);
  return lc;
}

// An empty string means the record was accepted. Only FileFormatError is caught; another exception
// fails the test.
std::string refusal(const std::string& text, Program p) {
  try {
    read(text, p);
  } catch (const plat::FileFormatError& e) {
    return e.what();
  }
  return "";
}

const std::string example_text =
    "1 0.0275 0.1490 0.0329 1.2021 0.7070 0.1121\n"
    "26.00  138.00  -26.00  138.00 -20.00  138.00\n"
    "26.00  106.00  -26.00  106.00\n"
    "39.00  74.00  -39.00  74.00\n"
    "28.00  44.00  -28.00  44.00\n"
    "'Odrimexample2.5.1fromtext.'  'N'  2  90\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

// 39.127 becomes 39.13, 74.456 becomes 74.46 and 0.14996 becomes 0.1500. The third shield is
// written too, although only two are in use.
TEST(LineCaseRecord, SaveRoundsCoordinatesToHundredthsAndConstantsToFourDecimals) {
  LineCase lc = example(Program::Admittance);
  lc.phase(2, 1) = {39.127f, 74.456f};
  lc.xa = 0.14996f;
  EXPECT_EQ(written(lc, RecordFormat::Save),
            "1  0.0275  0.1500  0.0329  1.2021  0.7070  0.1121\r\n"
            "  26.00   138.00   -26.00   138.00    0.00   138.00\r\n"
            "  26.00   106.00   -26.00   106.00\r\n"
            "  39.13    74.46   -39.00    74.00\r\n"
            "  28.00    44.00   -28.00    44.00\r\n"
            "'Example2.5.1check'  'N'  2  90\r\n");
}

// The title has 28 characters with its quotes: it fits lineimp's field whole, while lineadm keeps
// 19 and loses the closing quote.
TEST(LineCaseRecord, ReadingKeepsEveryFieldAndCutsALongTitleToTheField) {
  const LineCase imp = read(example_text, Program::Impedance);
  EXPECT_EQ(imp.dble, 1);
  EXPECT_FLOAT_EQ(imp.xpa, 0.0329f);
  EXPECT_FLOAT_EQ(imp.xps, 0.1121f);
  EXPECT_EQ(imp.shield(3).re, -20.0);
  EXPECT_EQ(imp.phase(2, 2).re, -39.0);
  EXPECT_EQ(imp.phase(3, 1).im, 44.0);
  EXPECT_EQ(imp.title, "'Odrimexample2.5.1fromtext.'");
  EXPECT_EQ(imp.second_word.str(), "'N'");
  EXPECT_EQ(imp.nshields, 2);
  EXPECT_EQ(imp.last_number, 90);
  // lineadm's field holds 19 characters
  EXPECT_EQ(read(example_text, Program::Admittance).title, "'Odrimexample2.5.1f");
  // coordinates are 32-bit in the file
  const LineCase odd = read(replaced(example_text, "39.00  74.00", "39.1  74.00"), Program::Impedance);
  // 39.1 has no exact binary form, so the float widened to double differs from the double 39.1,
  // and this exact comparison tells them apart.
  EXPECT_EQ(odd.phase(2, 1).re, static_cast<double>(39.1f));
}

// Limits behind some rows: a' at 25.50 is half a foot from a, which truncates to 0 ft and has no
// logarithm. An xps of 3.5 would mean a radius of 10^-(3.5 / 0.0683), about 10^-51 ft, too small
// for a 32-bit float.
TEST(LineCaseRecord, GeometryTheFormulasCannotTakeRefusesTheFile) {
  struct Case {
    const char *from, *to;
    Program program;
    const char* message;
  } cases[] = {
      {"28.00  44.00", "28.00  0.00", Program::Impedance,
       "l_param.sss: line 5: c y: conductor c must be above ground (y > 0)"},
      {"39.00  74.00", "26.00  106.00", Program::Admittance,
       "l_param.sss: line 4: b x, b y: conductor a coincides with conductor b"},
      {"-26.00  106.00", "25.50  106.00", Program::Impedance,
       "l_param.sss: line 3: a x, a' x: conductor a is under 1 foot horizontally from a'"},
      {"-26.00  138.00 -20", "28.00  44.00 -20", Program::Impedance,
       "l_param.sss: line 2: S2 x, S2 y: conductor c coincides with shield #2"},
      {"'N'  2", "'N'  4", Program::Impedance, "l_param.sss: line 6: nshields: 4 outside 0..3"},
      {"'N'  2", "'N'  -1", Program::Admittance, "l_param.sss: line 6: nshields: -1 outside 0..3"},
      {"1 0.0275", "-1 0.0275", Program::Admittance,
       "l_param.sss: line 1: dble: the double-hung flag must not be negative"},
      {"0.1121\n", "3.5\n", Program::Admittance,
       "l_param.sss: line 1: xps: shield capacitive reactance xps out of range"},
      {"74.00\n", "7x.00\n", Program::Impedance, "l_param.sss: line 4: b' y: not a number: \"7x.00\""},
      {"'N'  2", "'NNNN'  2", Program::Admittance,
       "l_param.sss: line 6: second word: \"'NNNN'\" longer than 5 characters"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(replaced(example_text, c.from, c.to), c.program), c.message);
}

TEST(LineCaseRecord, WiresNotInUseAreNotChecked) {
  // S3 on the ground and a' on a with two shields of a single circuit; lineimp takes
  // a negative dble as a single circuit
  std::string text = replaced(example_text, "-20.00  138.00", "-20.00  0.00");
  text = replaced(text, "1 0.0275", "-1 0.0275");
  text = replaced(text, "-26.00  106.00", "26.00  106.00");
  EXPECT_EQ(refusal(text, Program::Impedance), "");
  // The same text with a third shield in use is refused, so it is the count that exempts S3 and
  // not its values.
  EXPECT_EQ(refusal(replaced(text, "'N'  2", "'N'  3"), Program::Impedance),
            "l_param.sss: line 2: S3 y: shield #3 must be above ground (y > 0)");
}

// The check works on coordinates as a save would round them: 26.004 becomes 26.00 and falls on a,
// while 26.02 stays distinct. The one-foot rule concerns partners such as a and a', so 0.02 ft
// between a and b is accepted.
TEST(LineCaseGeometry, ValuesASaveWouldRoundIntoAFaultAreRefused) {
  struct Case {
    Complex b;
    const char* reason;
  } cases[] = {
      {{26.004, 106.0}, "conductor a coincides with conductor b"},  // 0.004 ft apart, saved as one place
      {{39.0, 0.003}, "conductor b must be above ground (y > 0)"},  // saved as 0.00
      {{26.02, 106.0}, nullptr},
  };
  for (const Case& c : cases) {
    LineCase lc = example(Program::Impedance);
    lc.phase(2, 1) = c.b;
    std::optional<linemodels::GeometryFault> f = linemodels::check_geometry(lc, Program::Impedance);
    // A null reason marks a case that must pass. In the other cases a missing fault compares as an
    // empty string and fails.
    if (c.reason)
      EXPECT_EQ(f ? f->reason : "", c.reason);
    else
      EXPECT_FALSE(f) << f->reason;
  }
  LineCase lc = example(Program::Impedance);
  lc.phase(2, 1) = {39.127, 74.456};
  const LineCase saved = linemodels::as_saved(lc);
  EXPECT_EQ(saved.phase(2, 1).re, static_cast<double>(39.13f));
  EXPECT_EQ(saved.phase(2, 1).im, static_cast<double>(74.46f));
}

// Only x counts, without its sign, and the fraction is cut off: -3 and 10.9 are 13.9 ft apart and
// give 13; 0.4 and -0.5 give 0. Heights of 106 and 50 change nothing.
TEST(LineCaseGeometry, PartnerDistanceIsWholeFeetOfHorizontalSeparation) {
  struct Case {
    double x, xp, y, yp;
    float d;
  } cases[] = {{26, -26, 106, 106, 52},
               {26.4, -26.4, 106, 106, 52},
               {26.4, -26.4, 106, 50, 52},
               {0.4, -0.5, 50, 50, 0},
               {-3, 10.9, 50, 60, 13}};
  for (const Case& c : cases)
    EXPECT_EQ(linemodels::partner_distance({c.x, c.y}, {c.xp, c.yp}), c.d) << c.x << " " << c.xp;
  EXPECT_FLOAT_EQ(linemodels::distance({26, 106}, {-39, 74}), std::hypot(65.0f, 32.0f));
}

TEST(LineCaseGeometry, SecondCircuitTakesShieldColumnsInMirrorOrder) {
  // Each element tells its own place, ZAS(2,3) being 23 - j3, so a swapped row or column cannot go
  // unnoticed.
  reduction::ComplexMatrix4 ZAS;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) ZAS(i, j) = Complex(10 * i + j, -j);
  // Row and column 0 are padding for counting from one. With three shields ZBS(2,1) must be
  // ZAS(2,3); with two it is ZAS(2,2).
  const int expected[4][4] = {{}, {0, 1}, {0, 2, 1}, {0, 3, 2, 1}};  // ZAS column of ZBS column j
  for (int n = 1; n <= 3; ++n) {
    reduction::ComplexMatrix4 ZBS;
    // ZAS has all three columns filled whatever n is, so copying a column beyond n would show
    // where zeros are expected.
    linemodels::mirror_shield_columns(ZAS, ZBS, n);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        const Complex want = j <= n ? ZAS(i, expected[n][j]) : Complex();
        EXPECT_EQ(ZBS(i, j).re, want.re) << n << " shields, " << i << "," << j;
        EXPECT_EQ(ZBS(i, j).im, want.im);
      }
  }
}
