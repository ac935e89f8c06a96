// Random keyboard sessions and damaged case files against the bus impedance programs.
#include <gtest/gtest.h>

#include "tests/harness/random_session.h"

// The programs' entry points have names of their own, so both link into this one test binary and
// can be called through the table below.
int zbusfault_main();
int zbusmutual_main();

namespace {

const harness::ProgramUnderTest kPrograms[] = {
    {"zbusfault",
     zbusfault_main,
     {"zbus.sss", "zero.sss"},
     -3,
     6,
     {0, 1},
     {"-2\nnnnabcy", "-2\nnnyBUS1 BUS3 2\nBUS3 BUS2\nn", "-2\ncBUS1\n1 0 5\nyy1\nG\n1 1\nk", "-1\n"},
     "-2\nnnnabcn"},
    {"zbusmutual",
     zbusmutual_main,
     {"zbus.sss"},
     -3,
     6,
     {0, 1},
     {"-2\nnny", "-2\nnnyBUS1 BUS3 2\nBUS3 BUS2\ny", "-2\ndn", "-1\n"},
     "-2\nnnn2\n3\n0\n"},
};

// Holds no state; each test below runs once for each table entry, with the entry read through
// GetParam.
class ZbusPrograms : public ::testing::TestWithParam<harness::ProgramUnderTest> {};

TEST_P(ZbusPrograms, RandomSessionsEndNormallyAndLeaveReadableCases) {
  harness::random_sessions(GetParam(), 150, 1);
}

TEST_P(ZbusPrograms, RandomSessionsThroughTheExecutableEndNormally) {
  harness::random_executable_sessions(GetParam(), 8, 11);
}

TEST_P(ZbusPrograms, DamagedCaseFilesAreRefusedInOneLineAndLeftAlone) {
  harness::damaged_files(GetParam());
}

// The program's name becomes the test's suffix, so names in the table must be unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, ZbusPrograms, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
