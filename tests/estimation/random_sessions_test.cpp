// Random keyboard sessions and damaged snapshots against snapedit and the estimators.
#include <gtest/gtest.h>

#include "tests/estimation/snapshot_texts.h"
#include "tests/harness/random_session.h"

int snapedit_main();
int stateest_main();
int lineest_main();

namespace {

// The two rows share the case file, the exit statuses and busname.dat. They differ in name, entry
// point and the first script, where stateest gets six n keys and lineest five.
const harness::ProgramUnderTest kEstimators[] = {
    {"stateest",
     stateest_main,
     {"p_flow.sss"},
     -3,
     9,
     {0, 1},
     {"-2\nnnnnnn", "-1\nk", "0\n"},
     "",
     {"busname.dat"}},
    {"lineest",
     lineest_main,
     {"p_flow.sss"},
     -3,
     9,
     {0, 1},
     {"-2\nnnnnn", "-1\nk", "0\n"},
     "",
     {"busname.dat"}},
};

class EstimatorPrograms : public ::testing::TestWithParam<harness::ProgramUnderTest> {};

TEST_P(EstimatorPrograms, RandomSessionsEndNormallyAndLeaveReadableCases) {
  harness::random_sessions(GetParam(), 80, 3);
}

TEST_P(EstimatorPrograms, RandomSessionsThroughTheExecutableEndNormally) {
  harness::random_executable_sessions(GetParam(), 6, 13);
}

TEST_P(EstimatorPrograms, DamagedCaseFilesAreRefusedInOneLineAndLeftAlone) {
  harness::damaged_files(GetParam());
}

// Each instance takes its program's name, so a failure reads as stateest or lineest instead of an
// index. gtest accepts only letters, digits and underscores here, and names must be unique.
INSTANTIATE_TEST_SUITE_P(All, EstimatorPrograms, ::testing::ValuesIn(kEstimators),
                         [](const auto& info) { return std::string(info.param.name); });

// snapedit has no example of its own: its sessions start from the example snapshot.
TEST(SnapeditRandomSessions, EndNormallyAndLeaveSnapshotsItReads) {
  const harness::ProgramUnderTest p{
      "snapedit", snapedit_main, {"p_flow.sss"}, -5, 9, {0, 1}, {"-3\ny\n.06\nn\n", "-2\nc", "1\nc", "1\nd"}};
  const std::string example = texts::example_text();
  // The fixed seed gives the same 120 scripts on every run, so a failing script comes up again.
  harness::ScriptRng rng(5);
  for (int i = 0; i < 120; ++i) {
    const std::string script = harness::random_script(rng, p);
    // A new directory and a fresh copy of the example for each script keep one session's save from
    // reaching the next.
    harness::TempDir dir;
    harness::write_file("p_flow.sss", example);
    const std::optional<plat::CapturedRun> r = harness::guarded_session(p, script);
    if (!r) continue;
    EXPECT_TRUE(p.statuses.count(r->status)) << "status " << r->status << " on script:\n"
                                             << ::testing::PrintToString(script);
    // A session may end without saving, so only a file that differs from the example has to read
    // back.
    const std::string now = harness::read_file("p_flow.sss");
    if (now != example) harness::expect_reads_back(p, "p_flow.sss", now, script);
  }
}

}  // namespace
