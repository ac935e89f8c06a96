// Random keyboard sessions and damaged case files against the power-flow and DC-flow programs.
#include <gtest/gtest.h>

#include "tests/harness/random_session.h"

// Puts four network programs through the same three harness checks, driven by one table: each
// parameterized test hands its row to the harness unchanged, so a program added as a row gets all
// three.
int pflow_main();
int pflowpq_main();
int dcarea_main();
int dcflow_main();

namespace {

// Rows are filled by position. In pflow's last script -2 solves, the two n's skip the injections
// and keep the slack voltage, six k's pass the six bus pages, and 2 saves.
const harness::ProgramUnderTest kPrograms[] = {
    {"pflow",
     pflow_main,
     {"p_flow.sss"},
     -3,
     12,
     {0, 1},
     {"-2\nnn", "-2\nnn123456", "-1\n"},
     "-2\nnnkkkkkk2\n"},
    {"pflowpq",
     pflowpq_main,
     {"p_flow.sss"},
     -3,
     12,
     {0, 1},
     {"-2\nnn", "-2\nnn123456", "-1\n"},
     "-2\nnnkkkkkk2\n"},
    {"dcarea",
     dcarea_main,
     {"dc_area.sss"},
     -3,
     12,
     {0, 1},
     {"-2\nnn", "-2\nnn123456", "-1\n"},
     "-2\nnn1234562\n"},
    {"dcflow",
     dcflow_main,
     {"dc_flow.sss"},
     -3,
     12,
     {0, 1},
     {"-2\nnn", "-2\nnn123456", "-1\n"},
     "-2\nnn1232\n"},
};

class LoadflowPrograms : public ::testing::TestWithParam<harness::ProgramUnderTest> {};

TEST_P(LoadflowPrograms, RandomSessionsEndNormallyAndLeaveReadableCases) {
  harness::random_sessions(GetParam(), 150, 1);
}

TEST_P(LoadflowPrograms, RandomSessionsThroughTheExecutableEndNormally) {
  harness::random_executable_sessions(GetParam(), 8, 11);
}

TEST_P(LoadflowPrograms, DamagedCaseFilesAreRefusedInOneLineAndLeftAlone) {
  harness::damaged_files(GetParam());
}

// The row's name ends the test name, as in "/pflow", so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, LoadflowPrograms, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
