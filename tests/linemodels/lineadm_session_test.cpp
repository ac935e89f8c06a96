// Scripted sessions of lineadm, and the case file that lineimp and lineadm share.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/harness/session.h"
#include "tests/linemodels/line_test_support.h"

// The programs' main routines under their own names, so that run_session can call both within the
// test process.
int lineadm_main();
int lineimp_main();

namespace {

using linetest::lines_of;

// The six lines of the record with the title taken out.
std::vector<std::string> record_without_title(const std::string& text) {
  // The title is the first word of the sixth line, and everything up to the first blank is cut.
  // This holds for titles without blanks; a line with no blank at all would make substr throw.
  // Result lines after the sixth are dropped.
  std::vector<std::string> v = lines_of(text);
  v.resize(6);
  v[5] = v[5].substr(v[5].find(' '));
  return v;
}

}  // namespace

// An empty script ends the input at the first prompt, which gives status 1. By then the example
// has been written to l_param.sss, read back and calculated, so file, trace and screen can all be
// checked.
TEST(LineadmSession, StartsFromAnEmptyFolderOnItsExample) {
  harness::TempDir dir;
  const plat::CapturedRun r = harness::run_session(lineadm_main, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(harness::read_file("l_param.sss"),
            "1  0.0275  0.1490  0.0329  1.2021  0.7070   0.1121\r\n"
            "26.0000  138.0000  -26.0000  138.0000  0.0000  138.0000\r\n"
            "26.0000  106.0000  -26.0000  106.0000\r\n"
            "39.0000  74.0000  -39.0000  74.0000\r\n"
            "28.0000  44.0000  -28.0000  44.0000\r\n"
            "'Example2.5.1check'  'N'  2  90\r\n");
  // rfind with position 0 tries only the very start, so this asks whether the trace begins with
  // the text.
  EXPECT_EQ(
      r.trace.rfind(
          "from file l_param.sss 1 26.00  138.00  26.00  106.00   'Example2.5.1check'    'N'    2    90\n\n",
          0),
      0u);
  const char* const rows[] = {
      "",
      "     3-phase Transmission Line Y-Parameter Calculations hung=double",
      " -----------------------------------------------------------------------------",
      " Cond R,xa,xpa  0.0275  0.1490  0.0329 Shld R,xas,xps = 1.2021  0.7070  0.1121",
      "---INPUT -----         x-y position of conductors  (feet)     ---------------",
      "Shields (#1)( 26.00, 138.00) (#2)(-26.00, 138.00)",
      " A and a'            (#4)( 26.00, 106.00) (#5)(-26.00, 106.00)",
      " B and b'            (#6)( 39.00, 74.00) (#7)(-39.00, 74.00)",
      " C and c'            (#8)( 28.00, 44.00) (#9)(-28.00, 44.00)",
      "--- OUTPUT --- 60 Hz, non-transposed line 0,1,2 complex, microSiemens/mile --",
      "Zero      (  0.0000,  7.0061)     (-0.5291, -0.1608)     ( 0.5291, -0.1608)",
      "Pos Seq   (  0.5291, -0.1608)     ( 0.0001, 14.0852)     ( 0.9990, -0.8081)",
      "Neg Seq   ( -0.5291, -0.1608)     (-0.9992, -0.8081)     ( 0.0001, 14.0852)",
      " -----------------------------------------------------------------------------",
      "Enter: -1 to change line/shield parameters, 0=EXIT, #>0  for x-y position :",
  };
  // Screen rows count from one and the table from zero. The 14.0852 shown is about 0.0002 above
  // the independently worked 14.08504, a difference that comes from single precision and the
  // programs' own a.
  for (int y = 1; y <= 15; ++y) EXPECT_EQ(r.screen.row(y), rows[y - 1]) << "row " << y;
}

// In the scripts 0 leaves the menu, y accepts saving and the rest of the line is the title.
TEST(LineadmSession, AFileSavedByOneProgramStartsTheOtherWithTheSameRecord) {
  harness::TempDir dir;
  harness::run_session(lineimp_main, "0\nyfromimp\n");
  const std::string by_lineimp = harness::read_text("l_param.sss");
  ASSERT_EQ(lines_of(by_lineimp).size(), 15u);  // record, result and mutual blocks

  plat::CapturedRun r = harness::run_session(lineadm_main, "0\nyfromadm\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.trace.rfind(
          "from file l_param.sss 1 26.00  138.00  26.00  106.00               fromimp    'N'    2    90\n",
          0),
      0u);
  const std::string by_lineadm = harness::read_text("l_param.sss");
  // Titles are left out because each session types its own; all other fields must survive the
  // change of program.
  EXPECT_EQ(record_without_title(by_lineadm), record_without_title(by_lineimp));
  EXPECT_EQ(lines_of(by_lineadm)[6], "1=dble main circuit 0, 1, 2");
  EXPECT_EQ(lines_of(by_lineadm).size(), 11u);

  // lineadm's file has 11 lines and no mutual block, yet lineimp arrives at its first file again
  // byte for byte, so rounding on saving does not drift from one pass to the next.
  harness::run_session(lineimp_main, "0\nyfromimp\n");
  EXPECT_EQ(harness::read_text("l_param.sss"), by_lineimp);

  // lineimp's example title is longer than lineadm's field of 19, and so is a typed one
  std::remove("l_param.sss");
  // The old file has to go first, or lineimp would start from it and not from its example.
  // Answering n leaves the file written at the start, with the long title.
  harness::run_session(lineimp_main, "0\nn");
  r = harness::run_session(lineadm_main, "0\nyabcdefghijklmnopqrstuvwxyz\n");
  EXPECT_NE(r.trace.find(" 'Odrimexample2.5.1f    'N'"), std::string::npos);
  EXPECT_EQ(lines_of(harness::read_text("l_param.sss"))[5], "abcdefghijklmnopqrs  'N'  2  90");
}

// Only 0 and 1 set the word after hung=. Other values leave it as it was: "double" from the
// example, or nothing when the program starts with a 2.
TEST(LineadmSession, HeadingWordIsKeptWhileDbleIsNeitherZeroNorOne) {
  harness::TempDir dir;
  // dble 2: no conductor table, no output and no prompt, while the choice is still read
  plat::CapturedRun r = harness::run_session(lineadm_main, "-1\n2\nnn");
  EXPECT_EQ(r.screen.row(2), "     3-phase Transmission Line Y-Parameter Calculations hung=double");
  EXPECT_EQ(r.screen.row(6), "Shields (#1)( 26.00, 138.00) (#2)(-26.00, 138.00)");
  EXPECT_EQ(r.screen.row(7), "");
  // The second -1 is typed while no prompt shows; its being obeyed proves that the choice is still
  // read.
  r = harness::run_session(lineadm_main, "-1\n2\nnn-1\n0\nnn");
  EXPECT_EQ(r.screen.row(2), "     3-phase Transmission Line Y-Parameter Calculations hung=single");
  EXPECT_EQ(r.screen.row(7), " A                   (#4)( 26.00, 106.00)");
  EXPECT_NE(r.trace.find("SINGLE LINE OPERATION\n"), std::string::npos);

  // a file with dble 2 starts with an empty word
  std::string text = harness::read_text("l_param.sss");
  // Replaces the first character, the dble flag, and keeps the text from position 1 on.
  harness::write_file("l_param.sss", std::string("2").append(text, 1));
  r = harness::run_session(lineadm_main, "");
  EXPECT_EQ(r.screen.row(2), "     3-phase Transmission Line Y-Parameter Calculations hung=");
}

TEST(LineadmSession, NegativeDbleIsRefusedAndShieldCountGoesWithShieldProperties) {
  harness::TempDir dir;
  plat::CapturedRun r = harness::run_session(lineadm_main, "-1\n-3\n");
  EXPECT_EQ(r.screen.row(16), " Not stored: the double-hung flag must not be negative. Hit any key.");
  // The k only answers "Hit any key"; the questions then go on with the old flag still in force.
  r = harness::run_session(lineadm_main, "-1\n-3\nk");
  EXPECT_EQ(r.screen.row(16), " Would you like to change the conductor properties? (Y/N):");
  r = harness::run_session(lineadm_main, "-1\n-3\nknn");
  EXPECT_EQ(r.screen.row(2), "     3-phase Transmission Line Y-Parameter Calculations hung=double");
  EXPECT_EQ(r.screen.row(7), " A and a'            (#4)( 26.00, 106.00) (#5)(-26.00, 106.00)");

  // S3 moved, then N to the shield question: still two shields
  r = harness::run_session(lineadm_main, "3\n0\n150\n-1\n1\nnn");
  EXPECT_EQ(r.screen.row(6), "Shields (#1)( 26.00, 138.00) (#2)(-26.00, 138.00)");
  // After y come the three shield constants and then the count. Only this branch asks for the
  // count, so the moved S3 enters the calculation now and not in the run before.
  r = harness::run_session(lineadm_main, "3\n0\n150\n-1\n1\nny1.2021\n0.707\n0.1121\n3\n");
  EXPECT_EQ(r.screen.row(6), "Shields (#1)( 26.00, 138.00) (#2)(-26.00, 138.00) (#3)( 0.00, 150.00)");
  EXPECT_NE(r.trace.find(" ZSS  3,3 = "), std::string::npos);
}

// Runs the program as a process of its own, where trace and console text arrive separately on
// standard output and standard error. The script switches to one circuit, leaves the menu and
// saves under the title "single".
TEST(LineadmSession, RealExecutableOnAPipe) {
  harness::TempDir dir;
  const harness::ProcessResult p = harness::run_program("lineadm", "-1\n0\nnn0\nysingle\n", dir.path());
  EXPECT_EQ(p.status, 0);
  EXPECT_NE(p.out.find("SINGLE LINE OPERATION\n"), std::string::npos);
  EXPECT_NE(p.err.find("Enter: -1 to change line/shield parameters"), std::string::npos);
  const std::vector<std::string> file = lines_of(harness::read_text("l_param.sss"));
  ASSERT_EQ(file.size(), 11u);
  EXPECT_EQ(file[0], "0  0.0275  0.1490  0.0329  1.2021  0.7070  0.1121");
  EXPECT_EQ(file[6], "0=dble main circuit 0, 1, 2");
  // B0 and B1 of the single circuit, uS/mile
  EXPECT_NE(file[7].find("4.285"), std::string::npos) << file[7];
  EXPECT_NE(file[8].find("7.218"), std::string::npos) << file[8];
}
