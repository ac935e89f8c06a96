// Random keyboard sessions and damaged case files against the line-parameter and
// matrix-conversion programs.
#include <gtest/gtest.h>

#include "tests/harness/random_session.h"

int lineimp_main();
int lineadm_main();
int yabc2y012_main();
int z012toabc_main();

namespace {

// The first two programs use the same case file name. The last two entries stop after the number
// range, so their remaining members keep the defaults of ProgramUnderTest.
const harness::ProgramUnderTest kPrograms[] = {
    {"lineimp", lineimp_main, {"l_param.sss"}, -3, 40, {0, 1}, {"0\ny", "-1\n"}},
    {"lineadm", lineadm_main, {"l_param.sss"}, -3, 40, {0, 1}, {"0\ny", "-1\n"}},
    {"yabc2y012", yabc2y012_main, {"Yabcypn.sss"}, -3, 12},
    {"z012toabc", z012toabc_main, {"zpnzabc.sss"}, -3, 12},
};

// Each TEST_P below runs once per table entry: three tests times four programs give twelve.
class LinemodelsPrograms : public ::testing::TestWithParam<harness::ProgramUnderTest> {};

TEST_P(LinemodelsPrograms, RandomSessionsEndNormallyAndLeaveReadableCases) {
  harness::random_sessions(GetParam(), 200, 2);
}

TEST_P(LinemodelsPrograms, RandomSessionsThroughTheExecutableEndNormally) {
  harness::random_executable_sessions(GetParam(), 8, 12);
}

TEST_P(LinemodelsPrograms, DamagedCaseFilesAreRefusedInOneLineAndLeftAlone) {
  harness::damaged_files(GetParam());
}

// The program's name becomes the test's suffix, so names in the table must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, LinemodelsPrograms, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
