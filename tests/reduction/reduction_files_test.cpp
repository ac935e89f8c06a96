// rei.sss (reiloss) and zbus.sss (zbusfault and zbusmutual): whatever a session saves,
// every program that reads that file reads back; a damaged or extreme file is refused by
// each of them in one line naming the file, the record and the field, and typed values the
// file could not hold are not stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/random_session.h"
#include "tests/harness/session.h"

// Drives the three programs in-process through their main functions, feeding each scripted
// keystrokes in a fresh temporary directory and judging it by its exit status, its captured output
// and the case file left behind. The tests are tables of cases: one round-trips saved files
// through their readers, one edits a program's own example into a file it must refuse, and one
// types values that must be turned down mid-session. File names are relative, so the TempDir in
// scope decides which case file a run sees, and text needed later is copied into a string first.
int reiloss_main();
int zbusfault_main();
int zbusmutual_main();

namespace {

bool has(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

struct Program {
  const char* name;
  int (*main)();
};
const Program kReiloss{"reiloss", reiloss_main}, kZbusfault{"zbusfault", zbusfault_main},
    kZbusmutual{"zbusmutual", zbusmutual_main};

// The readers of each case file.
std::vector<Program> readers_of(const std::string& file) {
  // Any name other than rei.sss gets the two zbus programs, so a further case file needs its own
  // branch here.
  if (file == "rei.sss") return {kReiloss};
  return {kZbusfault, kZbusmutual};
}

// Gets the program's built-in case by running it with no input in an empty directory and reading
// the file it leaves. The exit status is ignored, and the returned text outlives the directory.
std::string example(const Program& p, const std::string& file) {
  harness::TempDir dir;
  harness::run_session(p.main, "");
  return harness::read_text(file);
}

// Replaces the first match only. A pattern that is not found fails the test here and returns the
// text unchanged, so a change in the saved column layout shows up as a missing pattern.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

const std::string kPages = "kkkkkk";  // reiloss: the six bus pages of the example
// zbus: -2, no element changes, no new elements, no couplings.
const std::string kZbus = "-2\nnnn";

}  // namespace

TEST(ReductionFiles, EveryFileASessionSavesIsReadBackByEveryReader) {
  // Sbase is typed in MVA but saved in VA, after Vnominal: typing 0.00000002 and 0.01 saves "0.01
  // 0.02". The injection of 3.4e32 MW is 3.4e38 W, just below the largest float, about 3.403e38.
  const struct {
    const char* what;
    Program saver;
    const char* file;
    std::string script;
    std::string saved;  // a part of the saved file that shows the session's change
  } sessions[] = {
      {"the reduction", kReiloss, "rei.sss", "-2\nnnn" + kPages + "2\n", "\n  5   6  138.00 100000000.00\n"},
      {"the least bases", kReiloss, "rei.sss", "-1\nny0.00000002 0.01\n0\n", "\n  5   6    0.01    0.02\n"},
      {"an injection at the W limit", kReiloss, "rei.sss", "-2\nc2 3.4e32 0\nnnnn0\n", "\nLNL138 3399999996"},
      {"the matrix", kZbusfault, "zbus.sss", kZbus + "abcn0\n", "      BUS1   Isc =    4.046 kA\n"},
      {"the greatest bases", kZbusfault, "zbus.sss", "-1\ny1e24\n1e30\n" + kZbus + "abcn0\n",
       "  2   3 1000000015047466219876688855040.00"},
      {"a changed ground element", kZbusfault, "zbus.sss", "-2\ncBUS2\n2 0.0005 0\nnnabcn0\n",
       "\nBUS2  0.0005  0.0000\n"},
      {"couplings", kZbusmutual, "zbus.sss", "-2\nnnyBUS1 BUS3 2\nBUS3 BUS2\nn0\n", "\n\nMutual Couplings\n"},
  };
  for (const auto& s : sessions) {
    SCOPED_TRACE(std::string(s.saver.name) + ": " + s.what);
    // Declared outside the inner block because the saver's directory is gone before the readers
    // start in their own.
    std::string saved;
    {
      harness::TempDir dir;
      const plat::CapturedRun r = harness::run_session(s.saver.main, s.script);
      // An assertion rather than an expectation: after a failed session there is no sound file to
      // hand to the readers. The size test keeps the unsigned subtraction from wrapping on a
      // console shorter than 800 characters; one of 1000 is shown from position 200.
      ASSERT_EQ(r.status, 0) << r.errors
                             << r.console.substr(r.console.size() > 800 ? r.console.size() - 800 : 0);
      saved = harness::read_text(s.file);
      EXPECT_TRUE(has(saved, s.saved)) << saved;
    }
    for (const Program& p : readers_of(s.file)) {
      SCOPED_TRACE(std::string(p.name) + " reading it");
      harness::TempDir dir;
      harness::write_file(s.file, saved);
      // With no input the session cannot finish, so its status is not checked. Reaching "end of
      // input" without a refusal line shows that the file was accepted and the program went on to
      // ask for something.
      const plat::CapturedRun r = harness::run_session(p.main, "");
      EXPECT_FALSE(harness::has_refusal_line(r.trace, s.file)) << r.trace;
      EXPECT_TRUE(has(r.errors, "end of input")) << r.errors;
    }
    if (std::string(s.file) != "zbus.sss") continue;
    // A zbus.sss renamed zero.sss is the zero-sequence matrix of zbusfault's faults (the
    // same buses in the same order: none of these sessions adds one).
    SCOPED_TRACE("zbusfault reading it as zero.sss");
    // Only zero.sss is placed here; the zbus.sss read below is the one this run writes itself.
    harness::TempDir dir;
    harness::write_file("zero.sss", saved);
    const plat::CapturedRun r = harness::run_session(zbusfault_main, kZbus + "abcyy123k0\n");
    EXPECT_EQ(r.status, 0) << r.trace.substr(r.trace.size() > 300 ? r.trace.size() - 300 : 0);
    EXPECT_FALSE(has(r.trace, "No fault currents")) << r.trace;
    EXPECT_TRUE(has(harness::read_text("zbus.sss"), "  3-phase  I=")) << harness::read_text("zbus.sss");
  }
}

TEST(ReductionFiles, DamagedOrExtremeFilesAreRefusedInOneLine) {
  const std::string rei = example(kReiloss, "rei.sss"), zbus = example(kZbusfault, "zbus.sss");
  // These must match the saved base records to the column. The leading newline ties the match to
  // the start of a line.
  const std::string rei_base = "\n  5   6  138.00 100000000.00\n",
                    zbus_base = "\n  2   3  138.00 100000000.00\n";
  // The edits sit just past what the file can carry: R and X of 0.0001 and 0.0004 print as 0.000
  // with three decimals, and 1e33 MW is 1e39 W, beyond a float. The tap case changes the line type
  // from 1 to 2 as well, since Y is a tap only for type 2.
  const struct {
    const char* what;
    const char* file;
    std::string text;
    std::string line;  // the refusal line
  } cases[] = {
      {"a negative Sbase", "rei.sss", replaced(rei, rei_base, "\n  5   6  138.00 -100000000.00\n"),
       "rei.sss: base record: Sbase: must be at least 0.01 VA"},
      {"a Vnominal of 0", "rei.sss", replaced(rei, rei_base, "\n  5   6  0 100000000.00\n"),
       "rei.sss: base record: Vnominal: must be at least 0.01 kV"},
      {"a Vnominal of 1e-37 kV", "rei.sss", replaced(rei, rei_base, "\n  5   6  1e-37 100000000.00\n"),
       "rei.sss: base record: Vnominal: must be at least 0.01 kV"},
      {"a tap of 1e-30", "rei.sss", replaced(rei, "1.390  4.159  2.132   1 ", "1.390  4.159  1e-30   2 "),
       "rei.sss: line record 1: Y: a tap written as 0.000 gives the transformer no admittance"},
      {"R and X that are saved as 0.000 0.000", "rei.sss", replaced(rei, "1.390  4.159", "0.0001 0.0004"),
       "rei.sss: line record 1: R, X: written as 0.000 0.000 but not 0: a saved case would make it a jumper"},
      {"an injection of 1e33 MW", "rei.sss", replaced(rei, "LNL138 -37.3000", "LNL138 1e33"),
       "rei.sss: injection record 2: P: out of range in W"},
      {"a base of 0 kV", "zbus.sss", replaced(zbus, zbus_base, "\n  2   3    0.00 100000000.00\n"),
       "zbus.sss: base record: Vnominal: must be at least 0.01 kV"},
      {"an Sbase whose p.u. overflow", "zbus.sss", replaced(zbus, zbus_base, "\n  2   3  138.00 1e31\n"),
       "zbus.sss: base record: Sbase: must be at most 1e30 VA"},
      {"R and X that are saved as 0.000 0.000", "zbus.sss", replaced(zbus, "0.000  3.000", "0.0001 0.0004"),
       "zbus.sss: line record 1: R, X: written as 0.000 0.000 but not 0: a saved case would make it a "
       "jumper"},
  };
  for (const auto& c : cases) {
    for (const Program& p : readers_of(c.file)) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      harness::TempDir dir;
      harness::write_file(c.file, c.text);
      // Read back from disk, so the later comparison shows whether the refused run rewrote the
      // file.
      const std::string before = harness::read_file(c.file);
      const plat::CapturedRun r = harness::run_session(p.main, "0\n");
      EXPECT_EQ(r.status, 1);
      // Takes the last line of the trace: the search starts before the final newline, so "a\nb\n"
      // gives "b\n". With no earlier newline, npos + 1 is 0 and the whole trace is compared.
      EXPECT_EQ(r.trace.substr(r.trace.rfind('\n', r.trace.size() - 2) + 1), c.line + "\n") << r.trace;
      EXPECT_EQ(harness::read_file(c.file), before);
      EXPECT_FALSE(harness::exists("output.sss"));
    }
  }
}

TEST(ReductionFiles, TypedValuesTheCaseCannotHoldAreRefusedWithTheirReason) {
  const std::string bases = "\n  2   3  138.00 100000000.00\n";
  // The k in a script answers a "Hit any key" prompt; the element messages have none. Elements 0
  // and 4 lie just outside 1..3, and the saved text checks the neighbour a slip by one would hit,
  // BUS1 or BUS3.
  const struct {
    const char* what;
    Program program;
    std::string script;
    std::string shown;  // on the console
    std::string saved;  // in the saved zbus.sss
    std::string absent;
  } cases[] = {
      {"a base of 0 kV", kZbusfault, "-1\ny100\n0\nk0\n",
       " Vnominal must be at least 0.01 kV. The bases are not stored. Hit any key", bases, ""},
      {"a negative Sbase", kZbusmutual, "-1\ny-100\n138\nk0\n",
       " Sbase must be at least 0.01 VA. The bases are not stored. Hit any key", bases, ""},
      {"a mutual reactance that is no number", kZbusmutual, "-2\nnnyBUS1 BUS3 abc\nBUS3 BUS2\nkn0\n",
       "The mutual reactance is not a number. This coupling is left out. Hit any key.",
       "      BUS1   Isc =    4.046 kA\n", "BUS1         BUS3  0.00000"},
      {"changing a ground element beyond the count", kZbusfault, "-2\ncBUS9\n9 1 1\nnnabcn0\n",
       " Element 9 is not in 1..3: nothing changed.", "\nBUS3 300.0000  0.0000\n", "BUS9"},
      {"deleting a ground element beyond the count", kZbusfault, "-2\nd4\nnnabcn0\n",
       " Element 4 is not in 1..3: nothing changed.", "\nBUS3 300.0000  0.0000\n", ""},
      {"deleting ground element 0", kZbusfault, "-2\nd0\nnnabcn0\n",
       " Element 0 is not in 1..3: nothing changed.", "\nBUS1  3.8462 19.2308\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program.name) + ": " + c.what);
    harness::TempDir dir;
    const plat::CapturedRun r = harness::run_session(c.program.main, c.script);
    // A refused value does not end the session: it must still run to its normal exit and save the
    // case.
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(has(r.console, c.shown))
        << r.console.substr(r.console.size() > 1500 ? r.console.size() - 1500 : 0);
    const std::string saved = harness::read_text("zbus.sss");
    EXPECT_TRUE(has(saved, c.saved)) << saved;
    // An empty absent means nothing to check; without the guard it would be found in any text and
    // fail the case.
    EXPECT_TRUE(c.absent.empty() || !has(saved, c.absent)) << saved;
    EXPECT_TRUE(has(saved, "  2   3 ")) << saved;  // the three ground elements all kept
  }
}
