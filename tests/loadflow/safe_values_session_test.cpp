// Sessions of the network programs at the edges of what a case can hold: NUL bytes,
// values at the float limit and beyond it in W or p.u., islands, answers cut off, files
// that cannot be written, a case that is a link. Whatever happens, the program ends with
// its own status, nothing it shows, traces or saves is "nan" or "inf", and what it
// leaves behind it reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/console.h"
#include "tests/harness/random_session.h"
#include "tests/harness/session.h"

int pflow_main();
int pflowpq_main();
int dcarea_main();
int dcflow_main();

namespace {

using namespace std::string_literals;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Program {
  const char* name;
  int (*main)();
  const char* file;
};
const Program kPflow{"pflow", pflow_main, "p_flow.sss"};
const Program kPflowpq{"pflowpq", pflowpq_main, "p_flow.sss"};
const Program kDcarea{"dcarea", dcarea_main, "dc_area.sss"};
const Program kDcflow{"dcflow", dcflow_main, "dc_flow.sss"};

// The example case a program writes on its first start.
std::string example(const Program& p) {
  harness::TempDir dir;
  harness::run_session(p.main, "");
  return harness::read_file(p.file);
}

// An eighth line joining two buses that no other line reaches.
std::string with_island(std::string text) {
  text.replace(0, text.find('\n'), "  8   0\r");
  const std::size_t injections = text.find("\n  5   6 ");
  return text.insert(injections + 1,
                     "  8 TLX    8    0.000  0.000   0.000  0.000  X1 X2  0.100  1.000  0.100   1 140.000 "
                     "140.000\r\n");
}

struct Session {
  const char* what;
  Program program;
  std::function<void()> prepare;  // the folder before the start (the example by default)
  std::string script;
  int status;
  std::string shown;  // on the console or the trace
  std::string saved;  // in the case file afterwards ("" to skip)
  bool case_changed;  // the case file differs from what it was before the session
};

void run(const Session& s) {
  SCOPED_TRACE(std::string(s.program.name) + ": " + s.what);
  const std::string before_example = example(s.program);
  harness::TempDir dir;
  if (s.prepare)
    s.prepare();
  else
    harness::write_file(s.program.file, before_example);
  const std::string before = harness::read_file(s.program.file);
  plat::CapturedRun r = harness::run_session(s.program.main, s.script);
  EXPECT_EQ(r.status, s.status) << r.errors
                                << r.trace.substr(r.trace.size() > 600 ? r.trace.size() - 600 : 0);
  EXPECT_EQ(harness::non_finite_line(r.trace) + harness::non_finite_line(r.console), "");
  EXPECT_TRUE(has(r.console + r.trace + r.errors, s.shown)) << r.console;
  const std::string after = harness::read_file(s.program.file);
  EXPECT_EQ(harness::non_finite_line(after), "");
  if (!s.saved.empty()) {
    EXPECT_TRUE(has(harness::read_text(s.program.file), s.saved)) << after;
  }
  EXPECT_EQ(after != before, s.case_changed);
  // The next start reads what the session saved.
  if (s.case_changed) {
    plat::CapturedRun next = harness::run_session(s.program.main, "");
    EXPECT_FALSE(harness::has_refusal_line(next.trace, s.program.file)) << next.trace;
  }
}

}  // namespace

TEST(SafeValues, TypedValuesThatACaseCannotHoldAreNotStored) {
  const Session sessions[] = {
      // A name with a NUL byte is asked again; the next one is stored.
      {"NUL in a line name", kPflow, nullptr, "1\nc1 2 3\nAB\0CD\nGOOD FROM TO\nn0\n"s, 0,
       "A name cannot hold a NUL byte; type it again: ", "  1 GOOD    1 ", true},
      // The largest float an answer takes is saved and read back.
      {"R at the float limit", kPflowpq, nullptr, "1\nc3.4e38 2 3\nL1 A B\nn0\n", 0, "", "  1 L1  ", true},
      // 1e33 MW is 1e39 W: the bases stay as they were, and a key returns to the case.
      {"Sbase beyond W", kPflow, nullptr, "-1\nny1e33 138\nk0\n", 0,
       " Sbase must be at most 1e30 VA. The bases stay as they were. Hit any key", "138.00 100000000.00",
       true},
      {"Sbase beyond W", kDcarea, nullptr, "-1\nny1e33 140\nk0\n", 0,
       " Sbase must be at most 1e30 VA. The bases stay as they were. Hit any key", "138.00 100000000.00",
       false},
      {"Sbase of 0", kPflowpq, nullptr, "-1\nny0 140\nk0\n", 0,
       " Sbase must be at least 0.01 VA. The bases stay as they were.", "138.00 100000000.00", true},
      {"Sbase below 0", kDcflow, nullptr, "-1\nny-100 140\nk0\n", 0,
       " Sbase must be at least 0.01 VA. The bases stay as they were.", "138.00 100000000.00", false},
      {"Vnominal of 0", kPflow, nullptr, "-1\nny100 0\nk0\n", 0,
       " Vnominal must be at least 0.01 kV. The bases stay as they were.", "138.00 100000000.00", true},
      // 140 kV on a base of 1e-38 kV is beyond single precision in p.u.: the base stays.
      {"Vnominal that overflows p.u.", kPflow, nullptr, "-1\nny100 1e-38\nk-2\nnnkkkkkk2\n", 0,
       " Vnominal must be at least 0.01 kV.", "138.00 100000000.00", true},
      // Injections are held in W: one beyond 3.4e32 MW is not stored.
      {"an injection beyond W", kPflow, nullptr, "-2\nc1 3e38 0\nnnnkkkkkk2\n", 0,
       " MW and MVAR must be at most 3.4e32: the injection stays as it was.", "\nLNLTAP  0.0000  0.0000\n",
       true},
      {"an injection beyond W", kDcarea, nullptr, "-2\nc1 1e38 0\nnnkkkkkk0\n", 0,
       " MW and MVAR must be at most 3.4e32: the injection stays as it was.", "", false},
      {"an injection beyond W", kDcflow, nullptr, "-2\nc1\n1 1e38\nnnkkk0\n", 0,
       " MW must be at most 3.4e32: the injection stays as it was.", "", false},
  };
  for (const Session& s : sessions) run(s);
}

TEST(SafeValues, SolutionsThatOverflowAreRefusedWithTheProgramsOwnFailure) {
  const auto island = [] { harness::write_file("p_flow.sss", with_island(example(kPflow))); };
  const Session sessions[] = {
      // 1e30 MW diverges: the passes stop, unsolved, before a number overflows.
      {"a diverging injection", kPflow, nullptr, "-2\nc1 1e30 0\nnnn2\n", 0, " NO CONVERGENCE", "", true},
      {"a diverging injection", kPflowpq, nullptr, "-2\nc1 1e30 0\nnnn2\n", 0, " NO CONVERGENCE", "", true},
      // An island is named before the solve, as the DC programs do.
      {"an island", kPflow, island, "-2\nnnk0\n", 0,
       " Bus X1 is not connected to the slack bus MAR138; no power flow.", "", true},
      {"an island", kPflowpq, island, "-2\nnnk0\n", 0,
       " Bus X1 is not connected to the slack bus MAR138; no power flow.", "", true},
  };
  for (const Session& s : sessions) run(s);
}

TEST(SafeValues, FilesThatCannotBeReadOrWrittenEndTheProgramAndKeepTheCase) {
  namespace fs = std::filesystem;
  const std::string pflow_example = example(kPflow);
  const Session sessions[] = {
      // End of input in the middle of an answer is end of input: nothing is saved.
      {"an answer cut off", kPflow, nullptr, "-", 1, "end of input", "", false},
      {"an answer cut off", kDcflow, nullptr, "-1\nny200", 1, "end of input", "", false},
      // The engine's trace file cannot be written: said on the console as well.
      {"output.sss a folder", kPflow,
       [&] {
         harness::write_file("p_flow.sss", pflow_example);
         fs::create_directory("output.sss");
       },
       "-2\nnnk", 1, "Unable to create the output.sss file.", "", false},
      // NUL bytes anywhere in a case file are refused in one line.
      {"a NUL byte in a name", kPflow,
       [&] {
         std::string t = pflow_example;
         t[t.find("TL13834")] = '\0';
         harness::write_file("p_flow.sss", t);
       },
       "", 1, "p_flow.sss: line record 2: ", "", false},
      {"a NUL byte after a number", kDcflow,
       [&] {
         std::string t = example(kDcflow);
         harness::write_file("dc_flow.sss", t.insert(t.find("138.00") + 6, "\0GARBAGE"s));
       },
       "", 1, "holds a NUL byte", "", false},
  };
  for (const Session& s : sessions) run(s);
}

TEST(SafeValues, ACaseThatIsALinkIsSavedAtItsTarget) {
  namespace fs = std::filesystem;
  const std::string text = example(kPflow);
  harness::TempDir dir;
  fs::create_directory("cases");
  harness::write_file("cases/p_flow.sss", text);
  fs::create_symlink("cases/p_flow.sss", "p_flow.sss");
  plat::CapturedRun r = harness::run_session(pflow_main, "1\nc1 2 3\nLINK A B\nn0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::is_symlink("p_flow.sss"));
  EXPECT_TRUE(has(harness::read_text("cases/p_flow.sss"), "  1 LINK    1 "));
}
