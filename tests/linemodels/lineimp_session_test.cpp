// Scripted sessions of lineimp: answers are lines, single keys stand alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/session.h"
#include "tests/linemodels/line_test_support.h"

// Most tests run this entry point inside the test process through run_session; only the last one
// starts the program as a separate process.
int lineimp_main();

namespace {

using linetest::lines_of;

// Matches may overlap because the search resumes one character after each hit: "aa" in "aaa"
// counts 2. `what` must not be empty, since an empty text matches at every position.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The bytes on disk, CR LF included, so it is compared with read_file; tests that look at single
// lines use read_text instead. The third pair of the second line, (-20, 138), is in the file
// although the screen draws only two shields.
const char* const example_file =
    "1  0.0275   0.1490   0.0329   1.2021  0.7070   0.1121\r\n"
    "26.0000  138.0000  -26.0000  138.0000 -20.0000  138.0000\r\n"
    "26.0000  106.0000  -26.0000  106.0000\r\n"
    "39.0000  74.0000  -39.0000  74.0000\r\n"
    "28.0000  44.0000  -28.0000  44.0000\r\n"
    "'Odrimexample2.5.1fromtext.'  'N'  2  90\r\n";

}  // namespace

TEST(LineimpSession, StartsFromAnEmptyFolderOnItsExample) {
  harness::TempDir dir;
  // input ends at the first choice: the program stops there and the screen stays
  plat::CapturedRun r = harness::run_session(lineimp_main, "");
  // Status 1 tells input that ran out from a regular exit through choice 0, which gives status 0
  // below.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(harness::read_file("l_param.sss"), example_file);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test: nothing
  // may be traced before the title.
  EXPECT_EQ(r.trace.rfind(" Odrim example 2.5.1 from text.\n", 0), 0u);
  const char* const rows[] = {
      "",
      "       3-phase Transmission Line Parameter Calculations",
      " -----------------------------------------------------------------------------",
      "    Double-Hung Circuit ABC, and a'b'c' ? (1=YES, 0=NO) ..................: 1",
      " Cond R,xa,xpa  0.0275  0.1490  0.0329 Shld R,xas,xps = 1.2021  0.7070  0.1121",
      "---INPUT -----         x-y position of conductors  (feet)     ---------------",
      "Shields (#1)( 26.00, 138.00) (#2)(-26.00, 138.00)",
      " A and a'            (#4)( 26.00, 106.00) (#5)(-26.00, 106.00)",
      " B and b'            (#6)( 39.00, 74.00) (#7)(-39.00, 74.00)",
      " C and c'            (#8)( 28.00, 44.00) (#9)(-28.00, 44.00)",
      "--- OUTPUT -- matrix of non-transposed 0,1,2 complex  Ohms/mile -------------",
      "Zero      (  0.3747,  1.2546)     ( 0.0079, -0.0352)     ( 0.0134, -0.0280)",
      "Pos Seq   (  0.0134, -0.0280)     ( 0.0149,  0.3112)     (-0.0288,  0.0212)",
      "Neg Seq   (  0.0079, -0.0352)     ( 0.0306,  0.0198)     ( 0.0149,  0.3112)",
      " -----------------------------------------------------------------------------",
      "Input: -1 for configuration data, 0 to exit, 1,2,3...for x-y #dimensions:",
  };
  // Screen rows count from 1 and the array from 0, hence rows[y - 1].
  for (int y = 1; y <= 16; ++y) EXPECT_EQ(r.screen.row(y), rows[y - 1]) << "row " << y;
  EXPECT_EQ(r.screen.at(2, 2).fg, plat::YELLOW);
  EXPECT_EQ(r.screen.at(2, 2).bg, plat::BLUE);

  // no save: the file stays as it is, the screen is left white on black and clear
  r = harness::run_session(lineimp_main, "0\nn");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(harness::read_file("l_param.sss"), example_file);
  EXPECT_EQ(r.screen.text(), "");
  EXPECT_EQ(r.screen.at(1, 1).bg, plat::BLACK);
  EXPECT_EQ(r.screen.fg(), plat::WHITE);
}

TEST(LineimpSession, SaveRoundsCoordinatesAndMirrorsOnlyOnADoubleHungLine) {
  harness::TempDir dir;
  // Item 6 is conductor b and item 4 is conductor a, each followed by x and y on separate lines.
  // Then 0 leaves the menu, the single key y agrees to save without a newline, and the next line
  // is the new name.
  plat::CapturedRun r = harness::run_session(lineimp_main, "6\n39.127\n74.456\n4\n30\n100\n0\nynewcase\n");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> file = lines_of(harness::read_text("l_param.sss"));
  // Six lines of case data, then the main block (heading and three rows), the name again, and the
  // mutual block (heading and three rows): 6 + 4 + 1 + 4 = 15. The fixed indices below depend on
  // this layout.
  ASSERT_EQ(file.size(), 15u);
  EXPECT_EQ(file[0], "1  0.0275  0.1490  0.0329  1.2021  0.7070  0.1121");
  EXPECT_EQ(file[2], "  30.00   100.00   -30.00   100.00");
  // Two decimals are kept: 39.127 becomes 39.13 and 74.456 becomes 74.46. Only b was typed; b'
  // follows with the sign of x reversed.
  EXPECT_EQ(file[3], "  39.13    74.46   -39.13    74.46");
  EXPECT_EQ(file[5], "newcase  'N'  2  90");
  EXPECT_EQ(file[6], "1=dble    main circuit 0, 1, 2");
  EXPECT_EQ(file[10], "newcase  'N'  2  90");
  EXPECT_EQ(file[11], "Mutual Couplings 0, 1, 2");

  // A new run reads the saved file, so the screen must show the rounded values and not the typed
  // ones.
  r = harness::run_session(lineimp_main, "");
  EXPECT_EQ(r.screen.row(8), " A and a'            (#4)( 30.00, 100.00) (#5)(-30.00, 100.00)");
  EXPECT_EQ(r.screen.row(9), " B and b'            (#6)( 39.13, 74.46) (#7)(-39.13, 74.46)");

  // a single circuit keeps a' where it was, and the save keeps the last mutual block
  harness::run_session(lineimp_main, "-1\n0\n2\nyy4\n31\n101\n0\nysingle\n");
  file = lines_of(harness::read_text("l_param.sss"));
  ASSERT_EQ(file.size(), 15u);
  EXPECT_EQ(file[0].substr(0, 2), "0 ");
  // Mirroring would have given -31.00 and 101.00 for a'; the values of the earlier save show that
  // it was left alone.
  EXPECT_EQ(file[2], "  31.00   101.00   -30.00   100.00");
  EXPECT_EQ(file[6], "0=dble    main circuit 0, 1, 2");
  EXPECT_NE(file[12], "0.0000  0.0000  0.0000  0.0000  0.0000  0.0000");
}

TEST(LineimpSession, NegativeChoiceConfiguresAndAboveTenIsInvalid) {
  harness::TempDir dir;
  // Any negative choice opens the configuration, not just -1. After its answers 0 and 2 the two y
  // are single keys, so the 11 behind them is already the next menu line, and k dismisses the
  // error.
  plat::CapturedRun r = harness::run_session(lineimp_main, "-5\n0\n2\nyy11\nk");
  EXPECT_NE(r.console.find("\n Please enter 1 for double-hung or 0 for single circuit:  "),
            std::string::npos);
  EXPECT_NE(r.console.find("\nShield properties are:  \n  rs=  1.2021 xas =  0.7070 xps =  0.1121"),
            std::string::npos);
  EXPECT_NE(r.console.find("Error: invalid input item. Hit any key to continue."), std::string::npos);
  // start, after the configuration, after the invalid item
  EXPECT_EQ(count(r.trace, " Odrim example 2.5.1 from text.\n"), 3);
  EXPECT_EQ(r.screen.row(4), "    Double-Hung Circuit ABC, and a'b'c' ? (1=YES, 0=NO) ..................: 0");
  // With a single circuit the row loses its a' half, although the file still holds those
  // coordinates.
  EXPECT_EQ(r.screen.row(8), " A                   (#4)( 26.00, 106.00)");
  EXPECT_EQ(r.screen.row(16), "Input: -1 for config. data, 0 to exit, 1,2,3...for x-y dimen. or cond. type:");
}

TEST(LineimpSession, GeometryTheFormulasCannotTakeIsNotStored) {
  harness::TempDir dir;
  // b typed onto a: the reason stands on the prompt row until a key
  plat::CapturedRun r = harness::run_session(lineimp_main, "6\n26\n106\n");
  // Input ends while the program waits for the key, which leaves the message on the screen to be
  // read.
  EXPECT_EQ(r.screen.row(17), " Not stored: conductor a coincides with conductor b. Hit any key.");
  r = harness::run_session(lineimp_main, "6\n26\n106\nk");
  EXPECT_EQ(r.screen.row(9), " B and b'            (#6)( 39.00, 74.00) (#7)(-39.00, 74.00)");
  // One title from the start and one after the refusal: the case is worked out again with the old
  // b.
  EXPECT_EQ(count(r.trace, " Odrim example"), 2);

  // four shields; then a' within a foot of a, taken while the line is single and
  // refused when it becomes double-hung
  r = harness::run_session(lineimp_main, "-1\n1\n4\nk");
  EXPECT_NE(r.console.find("\n Not stored: shield wires must number 0, 1, 2 or 3. Hit any key."),
            std::string::npos);
  // Conductor a stands at x = 26, so a' at 25.5 is only 0.5 feet away. The single line accepts it;
  // the later switch to 1 must then be refused, and k dismisses the message before the remaining
  // answers.
  r = harness::run_session(lineimp_main, "-1\n0\n2\nyy5\n25.5\n106\n-1\n1\nk2\nyy");
  EXPECT_NE(r.console.find(" Not stored: conductor a is under 1 foot horizontally from a'. Hit any key."),
            std::string::npos);
  EXPECT_EQ(r.screen.row(4), "    Double-Hung Circuit ABC, and a'b'c' ? (1=YES, 0=NO) ..................: 0");
  // None of the sessions so far reached a save, so the example is still there byte for byte.
  EXPECT_EQ(harness::read_file("l_param.sss"), example_file);

  // a number beyond single precision is not stored, so the save writes a readable file
  r = harness::run_session(lineimp_main, "1\n1e39 140\n0\nybig\n");
  // The largest single-precision number is about 3.4e38, so 1e39 does not fit. The y typed with
  // it, 140, is dropped too: the first shield keeps both old coordinates.
  EXPECT_EQ(lines_of(harness::read_text("l_param.sss"))[1],
            "  26.00   138.00   -26.00   138.00  -20.00   138.00");
  EXPECT_EQ(harness::run_session(lineimp_main, "0\nn").status, 0);
}

TEST(LineimpSession, ARecordTheFormulasCannotTakeRefusesTheFile) {
  harness::TempDir dir;
  std::string bad = example_file;
  bad.replace(bad.find("28.0000  44.0000"), 16, "28.0000  0.0000");
  harness::write_file("l_param.sss", bad);
  const plat::CapturedRun r = harness::run_session(lineimp_main, "0\ny");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.trace, "l_param.sss: line 5: c y: conductor c must be above ground (y > 0)\n");
  EXPECT_EQ(harness::read_file("l_param.sss"), bad);
}

TEST(LineimpSession, RealExecutableOnAPipe) {
  harness::TempDir dir;
  // Here both coordinates come on one line, which the program takes as well as two separate lines.
  harness::ProcessResult p = harness::run_program("lineimp", "1\n20 140\n0\nyviaPipe\n", dir.path());
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(count(p.out, " Odrim example 2.5.1 from text.\n"), 2);
  // In the real process the screen and its prompts go to standard error, while the trace goes to
  // standard output.
  EXPECT_NE(p.err.find("Input: -1 for configuration data, 0 to exit"), std::string::npos);
  const std::vector<std::string> file = lines_of(harness::read_text("l_param.sss"));
  ASSERT_GE(file.size(), 6u);
  // Shields are not mirrored even on a double-hung line: the second one stays at -26.00, 138.00
  // when the first moves to 20.00, 140.00.
  EXPECT_EQ(file[1], "  20.00   140.00   -26.00   138.00  -20.00   138.00");
  EXPECT_EQ(file[5], "viaPipe  'N'  2  90");

  // a case file found only along PATH cannot be opened here
  namespace fs = std::filesystem;
  fs::create_directory("elsewhere");
  fs::create_directory("work");
  harness::write_file("elsewhere/l_param.sss", example_file);
  p = harness::run_program("lineimp", "0\nn", dir.path() + "/work", {{"PATH", dir.path() + "/elsewhere"}});
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.out, "Cannot open input file.\n");
  // No example is written either, unlike the start in an empty folder without such a copy on PATH.
  EXPECT_FALSE(harness::exists("work/l_param.sss"));
}
