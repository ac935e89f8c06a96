// Random keyboard sessions and damaged case files against the dispatch and unit-commitment
// programs.
#include <gtest/gtest.h>

#include "tests/harness/random_session.h"

// Declared outside the unnamed namespace, since inside it these would be different functions with
// internal linkage and would not link to the programs' entry points.
int econ_main();
int econnewton_main();
int unitcommit_main();

namespace {

// Each row runs through every TEST_P below, so three rows give nine tests. The first two differ
// only in name and entry point, as both work on econ.sss.
const harness::ProgramUnderTest kPrograms[] = {
    {"econ", econ_main, {"econ.sss"}, -3, 12, {0, 1}, {"y", "yy", "yny", "nn"}, "yy120\nnny"},
    {"econnewton", econnewton_main, {"econ.sss"}, -3, 12, {0, 1}, {"y", "yy", "yny", "nn"}, "yy120\nnny"},
    {"unitcommit", unitcommit_main, {"ucomt.sss"}, -1, 3, {0, 1}, {"2\n"}, "2\n"},
};

class SchedulingPrograms : public ::testing::TestWithParam<harness::ProgramUnderTest> {};

TEST_P(SchedulingPrograms, RandomSessionsEndNormallyAndLeaveReadableCases) {
  harness::random_sessions(GetParam(), 200, 3);
}

TEST_P(SchedulingPrograms, RandomSessionsThroughTheExecutableEndNormally) {
  harness::random_executable_sessions(GetParam(), 8, 13);
}

TEST_P(SchedulingPrograms, DamagedCaseFilesAreRefusedInOneLineAndLeftAlone) {
  harness::damaged_files(GetParam());
}

// The row's name becomes the test suffix, as in
// RandomSessionsThroughTheExecutableEndNormally/econ, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, SchedulingPrograms, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
