// Whole sessions of zbusfault and zbusmutual in a fresh folder, in-process and through
// the executables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tests/harness/session.h"

// The programs' entry points under names of their own, so that both link into this test and run
// in-process. They are declared outside the unnamed namespace below; inside it they would name
// different functions, local to this file.
int zbusfault_main();
int zbusmutual_main();

namespace {

bool has(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// The case both programs start from when the folder has no zbus.sss. The first line counts lines
// and transformers; the record after the lines holds MODE, the number of shunt elements, kV and
// VA. Later tests edit copies by searching for "  2   3  138.00" and by replacing fixed widths, so
// the spacing here matters to them too.
const std::string kRecords =
    "  2   0\n"
    "  1 LINE13    1    0.000  0.000   -29.500  9.500  BUS1 BUS3  0.000  3.000  0.000   1   1.014   1.028\n"
    "  2 LINE32    2   -10.600 15.100   10.900 -15.500  BUS3 BUS2  0.000  4.000  0.000   1   0.000   1.020\n"
    "  2   3  138.00 100000000.00\n"
    "BUS1  3.8462 19.2308\n"
    "BUS2  1.1187 14.9161\n"
    "BUS3 300.0000  0.0000\n";

// Buses stand in the order in which the line records first name them, BUS1 BUS3 then BUS2, not in
// the order of their names.
const std::string kZeros =
    "Bus Impedance Matrix\n"
    "         BUS1            BUS3            BUS2   \n"
    "      BUS1   Isc =    0.000 kA\n( 0.0000   0.0000) ( 0.0000   0.0000) ( 0.0000   0.0000) \n"
    "      BUS3   Isc =    0.000 kA\n( 0.0000   0.0000) ( 0.0000   0.0000) ( 0.0000   0.0000) \n"
    "      BUS2   Isc =    0.000 kA\n( 0.0000   0.0000) ( 0.0000   0.0000) ( 0.0000   0.0000) \n";

// The Isc values of the saved matrix, bus by bus.
std::vector<double> saved_isc(const std::string& text) {
  // The offset of 5 steps over "Isc =" itself; atof then skips the blanks and stops at " kA".
  // Searching on from at + 1 keeps the loop from finding the same place again.
  std::vector<double> v;
  for (std::size_t at = text.find("Isc ="); at != std::string::npos; at = text.find("Isc =", at + 1))
    v.push_back(std::atof(text.c_str() + at + 5));
  return v;
}

// -2, no element changes, no new elements, no couplings; then the three pages.
const std::string kZbus = "-2\nnnn";

}  // namespace

TEST(ZbusProgram, ChoiceZeroAtOnceWritesTheExampleWithAMatrixOfZeros) {
  for (auto program : {zbusfault_main, zbusmutual_main}) {
    // A new folder for each program, so the second one does not find the zbus.sss saved by the
    // first and starts from the example as well.
    harness::TempDir dir;
    plat::CapturedRun r = harness::run_session(program, "0\n");
    EXPECT_EQ(r.status, 0);
    // read_text gives lines ending in a plain LF, which lets the expected text be written with \n.
    // The stored bytes end in CR LF and are seen through read_file, as in the last test.
    EXPECT_EQ(harness::read_text("zbus.sss"), kRecords + kZeros);
    // Only the part of the trace before "from NBUSES" is compared. If that marker were absent,
    // find would give npos, substr the whole trace, and the comparison would cover everything.
    EXPECT_EQ(
        r.trace.substr(0, r.trace.find("from NBUSES")),
        "from zbus.sss Liin = 2 Trin = 0\n"
        "from zbus.sss 1 LINE13  0.00   0.00  -29.50   9.50 BUS1    BUS3  0.0000   3.0000  0.0000 1.0280\n"
        "from zbus.sss 1 LINE32 -10.60  15.10  10.90  -15.50 BUS3    BUS2  0.0000   4.0000  0.0000 1.0200\n"
        "from zbus.sss MODE = 2\n"
        "from zbus.sss shunt elements = 3 at bus       BUS1\n");
    EXPECT_EQ(r.screen.fg(), plat::WHITE);
    EXPECT_EQ(r.screen.bg(), plat::BLACK);
  }
}

TEST(ZbusProgram, CaseScreenRowsMenuAndPromptRows) {
  harness::TempDir dir;
  // The script stops right after the d, so the session ends inside the dialogue and the screen
  // still shows the case, the menu and the prompt.
  plat::CapturedRun r = harness::run_session(zbusfault_main, "1\nd");
  const plat::Screen& s = r.screen;
  EXPECT_EQ(s.row(4), " Input has  2 Bus-to-Bus and  3 Bus-to-ground elements    Sbase =   100 MVA");
  EXPECT_EQ(s.row(5), " No.     Name         R        X     Y/2 (x100 p.u.)  frombus   to bus");
  // The heading runs past column 80 onto row 6.
  EXPECT_EQ(s.row(7), " (# 1)      LINE13   0.00    3.00   0.000              BUS1     BUS3");
  EXPECT_EQ(s.row(8), " (# 2)      LINE32   0.00    4.00   0.000              BUS3     BUS2");
  EXPECT_EQ(s.row(11), "Enter: -2 to get Zbus or insert bus to ground impedance (say a generator).");
  EXPECT_EQ(s.row(12), "Enter: -1 for new Sbase, 0 for EXIT, <= 2 for chng/del, > 2 to add new line :");
  // Choice 1..Liin clears row 11 + Liin; its prompt begins there with a line end.
  EXPECT_EQ(s.row(13), "");
  EXPECT_EQ(s.row(14), " Do you want to change or delete line? enter c or d :");
  EXPECT_EQ(s.at(2, 7).fg, plat::YELLOW);
  EXPECT_EQ(s.at(2, 7).bg, plat::BLUE);
  EXPECT_EQ(r.status, 1);  // the input ended in the dialogue
}

TEST(ZbusProgram, ZbusfaultPagesInBusOrderAndTheSavedMatrix) {
  harness::TempDir dir;
  // One key for each of the three pages, then n to decline the fault currents.
  plat::CapturedRun r = harness::run_session(zbusfault_main, kZbus + "abcn");
  EXPECT_EQ(r.status, 0);
  const std::size_t p1 = r.console.find("At bus       BUS1"), p2 = r.console.find("At bus       BUS3"),
                    p3 = r.console.find("At bus       BUS2");
  // Checking p3 alone is enough: npos is the largest size_t, so with p3 found the two strict
  // comparisons below also fail if BUS1 or BUS3 has no page.
  ASSERT_NE(p3, std::string::npos);
  EXPECT_LT(p1, p2);
  EXPECT_LT(p2, p3);
  const std::string text = harness::read_text("zbus.sss");
  EXPECT_EQ(text.substr(0, kRecords.size()), kRecords);
  // The current follows from the first diagonal entry: |1.5832 + j10.2181| = 10.3400, and 10000 /
  // (sqrt3 * 138 * 10.3400) = 4.046 kA.
  EXPECT_TRUE(has(
      text, "      BUS1   Isc =    4.046 kA\n( 1.5832  10.2181) ( 1.5141   8.7983) ( 1.3047   6.9254) \n"));
  // Symmetric, and no fault lines after a no.
  EXPECT_TRUE(has(
      text, "      BUS2   Isc =    4.390 kA\n( 1.3047   6.9254) ( 1.2926   8.0034) ( 1.1698   9.4579) \n"));
  EXPECT_FALSE(has(text, "3-phase"));
  // Isc = S 1e-4 / (sqrt3 V |Z11|) from the saved diagonal.
  EXPECT_NEAR(saved_isc(text)[0], 1e8 * 1e-4 / (std::sqrt(3.0) * 138 * std::hypot(1.5832, 10.2181)), 1e-3);
}

TEST(ZbusProgram, FaultsFromAZeroSequenceFile) {
  struct Row {
    const char* what;
    std::string zero;  // zero.sss, "" for none
    int status;
    const char* message;
  };
  harness::TempDir dir;
  // Prepares the two zero sequence files from the programs' own output. The solved case has to be
  // removed before the second run, which would otherwise read it back instead of starting from the
  // example with its matrix of zeros.
  harness::run_session(zbusfault_main, kZbus + "abcn");
  const std::string solved = harness::read_file("zbus.sss");
  std::remove("zbus.sss");
  harness::run_session(zbusfault_main, "0\n");
  const std::string zeros = harness::read_file("zbus.sss");
  const Row rows[] = {
      {"the case itself", solved, 0, ""},
      {"a matrix never computed", zeros, 1, "zero.sss: its matrix was never computed (all entries are 0)"},
      {"missing", "", 1,
       "Zero sequence file missing: no unbalanced fault currents.\n\n Hit any key to save the case without "
       "fault currents."},
  };
  for (const Row& row : rows) {
    // All rows share one folder, so both files of the row before must go: a leftover zbus.sss
    // would replace the example, and a leftover zero.sss would defeat the row where it is missing.
    std::remove("zbus.sss");
    std::remove("zero.sss");
    if (!row.zero.empty()) harness::write_file("zero.sss", row.zero);
    // Every row gets the same keys, so the outcomes differ through zero.sss alone.
    plat::CapturedRun r = harness::run_session(zbusfault_main, kZbus + "abcyy" + "123k");
    EXPECT_EQ(r.status, row.status) << row.what;
    EXPECT_TRUE(has(r.console, row.message)) << row.what;
    const std::string text = harness::read_text("zbus.sss");
    EXPECT_TRUE(has(text, "      BUS1   Isc =    4.046 kA\n")) << row.what;  // saved all the same
    // An equality of two truths: the fault lines must be there when the status is 0 and must be
    // absent when it is not.
    EXPECT_EQ(has(text, "3-phase"), row.status == 0) << row.what;
    if (row.status != 0) continue;
    // Z0 = Z1: L-G equals the 3-phase current, L-L is sqrt3/2 of it.
    const std::size_t at = text.find("       BUS3  3-phase  I=");
    ASSERT_NE(at, std::string::npos);
    float I3 = 0, ILL = 0, ILG = 0;
    // A blank in the format matches any run of blanks, so column widths do not matter here. The
    // result of 3 makes sure that all three currents were read before they are compared.
    ASSERT_EQ(std::sscanf(text.c_str() + at, " BUS3  3-phase  I= %f KA,  L-L = %f kA,  L-G = %f kA", &I3,
                          &ILL, &ILG),
              3);
    // At BUS3 the 300 shunt and the two branches to ground through BUS1 and BUS2 add up to Y =
    // 0.0140 - j0.0964, |Y| = 0.09737; times 10000 / (sqrt3 * 138) = 41.837 this gives 4.0736 kA.
    EXPECT_NEAR(I3, 4.0736, 1e-4);
    EXPECT_NEAR(ILG, I3, 1e-3);
    EXPECT_NEAR(ILL, I3 * std::sqrt(3.0) / 2, 1e-4);
    EXPECT_TRUE(has(r.trace, "Return from unbalanced\n"));
  }
}

TEST(ZbusProgram, ZbusmutualColumnsCouplingsAndTheirSection) {
  struct Row {
    std::string columns;
    int pages;
  };
  // The first page appears before any column number is read, so 0 leaves one page and 3, 2, 0
  // leaves three. With three buses, 9 and -4 name no column and end the pages just as 0 does.
  for (const Row& row : {Row{"0\n", 1}, Row{"9\n", 1}, Row{"-4\n", 1}, Row{"3\n2\n0\n", 3}}) {
    harness::TempDir dir;
    plat::CapturedRun r = harness::run_session(zbusmutual_main, kZbus + row.columns);
    EXPECT_EQ(r.status, 0);
    int pages = 0;
    for (std::size_t at = r.console.find("OUTPUT  column"); at != std::string::npos;
         at = r.console.find("OUTPUT  column", at + 1))
      ++pages;
    EXPECT_EQ(pages, row.pages) << row.columns;
    EXPECT_TRUE(has(harness::read_text("zbus.sss"), "      BUS1   Isc =    4.046 kA\n"));
  }
  harness::TempDir dir;
  // Each coupling takes two lines, a bus pair with the value and then the second pair. The y or n
  // that follows, a key without a line end, asks for another coupling or closes the list.
  const std::string couplings =
      "BUS1 BUS3 2\nBUS3 BUS2\ny"
      "GND BUS1 1.5\nGND BUS2\nn";
  // The third answer is y here, where kZbus has n, and opens the coupling dialogue; the last 0
  // ends the column pages.
  plat::CapturedRun r = harness::run_session(zbusmutual_main, "-2\nnny" + couplings + "0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r.console, "MUTUAL COUPLING TO BE ENTERED LATER\n"));
  const std::string text = harness::read_text("zbus.sss");
  // Compared through to the end of the file, so nothing may follow the couplings. A missing
  // section makes substr throw out_of_range, which fails the test.
  EXPECT_EQ(text.substr(text.find("\n\nMutual")),
            "\n\nMutual Couplings\n"
            "         BUS1         BUS3  2.00000\n"
            "         BUS3         BUS2 \n"
            "\n"
            "          GND         BUS1  1.50000\n"
            "          GND         BUS2 \n"
            "\n");
  // The couplings change the matrix.
  EXPECT_FALSE(has(text, "      BUS1   Isc =    4.046 kA\n"));
}

TEST(ZbusProgram, LineEditsAndBases) {
  struct Row {
    const char* what;
    // Single-key answers (c, d, y, n, k) have no line end, so "c0.5 4 1.05\n" is the key c
    // followed by a line of three numbers. The final 0 leaves the menu and saves the case.
    std::string script;
    std::vector<std::string> saved;  // parts of the saved file
    std::vector<std::string> absent;
  };
  const Row rows[] = {
      {"delete line 1 of two",
       "1\nd1\n0\n",
       {"  1   0\n  1 LINE32    1   -10.600 15.100   10.900 -15.500  BUS3 BUS2  0.000  4.000  0.000   1   "
        "0.000   1.020\n"},
       {"LINE13"}},
      {"change to a transformer",
       "2\nc0.5 4 1.05\nT32 bus3 BUS2\ny0\n",
       {"  2 T32    2   -10.600 15.100   10.900 -15.500  bus3 BUS2  0.500  4.000  1.050   2   0.000   "
        "1.020\n",
        "  2   1\n"},
       {}},
      {"add with a number above Liin",
       "17\n0 2 0\nL4 BUS2 BUS4\n0\n",
       {"  3   0\n",
        "  3 L4    3    0.000  0.000    0.000  0.000  BUS2 BUS4  0.000  2.000  0.000   1   0.000   0.000\n",
        "      BUS4   Isc =    0.000 kA\n"},
       {}},
      {"a typed line whose impedance the file would hold as 0 is not stored",
       "1\nc0.0004 -0.0001 0\nL BUS1 BUS3\nk0\n",
       {"  1 LINE13    1 "},
       {"  1 L "}},
      {"a typed transformer whose tap the file would hold as 0 is not stored",
       "2\nc0 4 0.0004\nT32 BUS3 BUS2\nyk0\n",
       {"  2 LINE32    2 ", "  2   0\n"},
       {"T32"}},
      {"a typed line without impedance is not stored",
       "1\nc0 0 0\nL BUS1 BUS3\nk0\n",
       {"  1 LINE13    1 "},
       {"  1 L "}},
      {"a line to a tenth bus is not stored",
       [] {
         // The example has 2 lines and 3 buses. The first six additions bring it to 8 lines and 9
         // buses, B4 to B9; the seventh, from B9 to B10, needs a tenth bus and is turned down, so
         // the saved count stays at 8.
         std::string s;
         const char* ends[] = {"BUS2 B4", "B4 B5", "B5 B6", "B6 B7", "B7 B8", "B8 B9", "B9 B10"};
         for (int i = 0; i < 7; ++i) s += plat::format("%d\n0 1 0\nL%d %s\n", i + 3, i + 3, ends[i]);
         return s + "k0\n";
       }(),
       {"  8   0\n", "  8 L8    8 "},
       {"B10"}},
      {"new bases", "-1\ny200\n230\n0\n", {"  2   3  230.00 200000000.00\n"}, {}},
      {"bases kept", "-1\nn0\n", {"  2   3  138.00 100000000.00\n"}, {}},
  };
  for (const Row& row : rows) {
    harness::TempDir dir;
    plat::CapturedRun r = harness::run_session(zbusfault_main, row.script);
    EXPECT_EQ(r.status, 0) << row.what;
    const std::string text = harness::read_text("zbus.sss");
    for (const std::string& part : row.saved) EXPECT_TRUE(has(text, part)) << row.what << "\n" << text;
    for (const std::string& part : row.absent) EXPECT_FALSE(has(text, part)) << row.what;
  }
}

TEST(ZbusProgram, RefusedMatrixIsSavedAsZerosWithAFailingStatus) {
  harness::TempDir dir;
  // BUS4 and BUS5 hang together on a line of their own, with no element to ground.
  plat::CapturedRun r = harness::run_session(zbusfault_main, "3\n0 1 0\nL45 BUS4 BUS5\n" + kZbus + "k");
  EXPECT_EQ(r.status, 1);
  // Without a path to ground, the admittance block of BUS4 and BUS5 is [[y, -y], [-y, y]]. Its
  // determinant is 0, so there is no impedance matrix to compute.
  EXPECT_TRUE(
      has(r.console, "\n Zbus not computed: bus BUS4 reaches no bus-to-ground element through lines.\n"));
  const std::string text = harness::read_text("zbus.sss");
  EXPECT_TRUE(has(text, "      BUS5   Isc =    0.000 kA\n"));
  EXPECT_FALSE(has(text, "OUTPUT"));
  EXPECT_FALSE(has(r.console, "OUTPUT  column"));
}

TEST(ZbusProgram, CaseFilesThatDoNotFitAreRefusedInOneLine) {
  const std::string line3 =
      "  3 L3    3    0.000  0.000    0.000  0.000  BUS2 BUS4  0.000  2.000  0.000   1   0.000   0.000\n";
  auto with_line = [&](const std::string& line) {
    std::string t = kRecords;
    t.replace(0, 7, "  3   0");
    return t.insert(t.find("  2   3  138.00"), line);
  };
  struct Row {
    std::string file, line;
  };
  std::string many_lines = "19   0\n";
  // Nineteen line records, whose header is changed to 10 in the table below: the eleventh line
  // record then stands where the base record is expected.
  for (int i = 1; i <= 19; ++i)
    many_lines += plat::format("%d L 0 0 0 0 0 B%d B%d 0 1 0 1 0 0\n", i, i % 5, (i + 1) % 5);
  // Where a row calls with_line(line3) twice, the position found in one copy holds in the other
  // because both texts are equal. The limits are probed one past the end: 20 lines against 19, and
  // 13 shunt elements against 12.
  const Row rows[] = {
      {with_line("  3 L3    3    0.000  0.000    0.000  0.000  BUS2 BUS4  0.000  2.000  0.000   0   0.000   "
                 "0.000\n"),
       "zbus.sss: line record 3: LINTYPE: these programs take 1 (line) or 2 (transformer)\n"},
      {with_line("  3 L3    3    0.000  0.000    0.000  0.000  BUS2 BUS4  0.000  0.000  0.000   1   0.000   "
                 "0.000\n"),
       "zbus.sss: line record 3: X: R = X = 0 gives the line no admittance\n"},
      {with_line(line3).replace(with_line(line3).find("BUS3 300.0000  0.0000"), 21, "BUS3 0 0"),
       "zbus.sss: shunt element 3: X: R = X = 0 gives the element no admittance\n"},
      {with_line("  3 T3    3    0.000  0.000    0.000  0.000  BUS2 BUS4  0.000  2.000  0.000   2   0.000   "
                 "0.000\n"),
       "zbus.sss: line record 3: Y: a tap written as 0.000 gives the transformer no admittance\n"},
      {"20 0\n", "zbus.sss: case header: Liin: 20 outside 0..19\n"},
      {with_line(line3).replace(with_line(line3).find("  3  138.00"), 3, " 13"),
       "zbus.sss: base record: shunt elements: 13 outside 0..12\n"},
      {many_lines.replace(0, 2, "10") + "2 1 138 1e8\nB1 0 1\n", ""},
      {with_line("  3 LONGNAME10    3 0 0 0 0  BUS2 BUS4  0 2 0 1 0 0\n"), ""},
  };
  for (const Row& row : rows) {
    harness::TempDir dir;
    harness::write_file("zbus.sss", row.file);
    plat::CapturedRun r = harness::run_session(zbusfault_main, "0\n");
    EXPECT_EQ(r.status, 1) << row.file;
    // The menu choice 0 would normally save, so equal bytes show that a refused file is not
    // written over.
    EXPECT_EQ(harness::read_file("zbus.sss"), row.file);
    // Takes the last line of the trace. Starting the backward search at size - 2 passes over the
    // final line end; if there is no earlier one, npos + 1 wraps to 0 and the whole trace is
    // taken.
    const std::string last = r.trace.substr(r.trace.rfind('\n', r.trace.size() - 2) + 1);
    // A row without an expected line is held only to the file name that starts the message.
    if (!row.line.empty()) {
      EXPECT_EQ(last, row.line);
    }
    EXPECT_EQ(last.substr(0, 10), "zbus.sss: ") << last;
  }
}

TEST(ZbusProgram, ModeIsTracedAndSavedAsTwo) {
  harness::TempDir dir;
  std::string t = kRecords;
  // Overwrites just the three-column MODE field, from 2 to 0, leaving the shunt count and the
  // bases in place.
  t.replace(t.find("  2   3  138.00"), 3, "  0");
  harness::write_file("zbus.sss", t);
  plat::CapturedRun r = harness::run_session(zbusmutual_main, "0\n");
  EXPECT_TRUE(has(r.trace, "from zbus.sss MODE = 0\n"));
  EXPECT_TRUE(has(harness::read_text("zbus.sss"), "  2   3  138.00 100000000.00\n"));
}

TEST(ZbusProgram, SessionsThroughTheExecutables) {
  for (const char* program : {"zbusfault", "zbusmutual"}) {
    harness::TempDir dir;
    // The programs part after the matrix is computed: zbusfault takes a key per page and a no to
    // the faults, zbusmutual takes column numbers until 0.
    const std::string script = std::string(program) == "zbusfault" ? kZbus + "abcn" : kZbus + "2\n0\n";
    harness::ProcessResult r = harness::run_program(program, script, dir.path());
    EXPECT_EQ(r.status, 0) << program << r.err;
    // As separate processes, the programs send the trace to standard output and the pages to
    // standard error.
    EXPECT_TRUE(has(r.out, "Return from calczbus\n")) << program;
    EXPECT_TRUE(has(r.err, "OUTPUT  column of Zbus (100 p.u.) At bus       BUS1  Short Ckt I=   4.0461 KA"))
        << program;
    EXPECT_TRUE(has(harness::read_file("zbus.sss"), "      BUS1   Isc =    4.046 kA\r\n")) << program;
    // End of input in the dialogue: nothing saved, status 1.
    std::remove("zbus.sss");
    // The input ends after the first of the three answers. The file of the solved run had to be
    // removed first, since its matrix would fail the check that nothing was saved.
    r = harness::run_program(program, "-2\nn", dir.path());
    EXPECT_EQ(r.status, 1) << program;
    EXPECT_FALSE(has(harness::read_text("zbus.sss"), "Bus Impedance")) << program;
  }
}
