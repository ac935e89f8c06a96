// Dispatch and commitment cases at the edges of single precision and with NUL bytes:
// refused in one line, or failed the program's own way, never a "nan" or "inf" shown.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "tests/harness/random_session.h"
#include "tests/harness/session.h"

int econ_main();
int econnewton_main();
int unitcommit_main();

namespace {

using namespace std::string_literals;

const std::string kEcon =
    "  2   108.125\r\n   50.000  100.000\r\n    0.000    0.000\r\n    0.000    0.000\r\n    8.644    "
    "7.552\r\n"
    "   0.10707   0.01416\r\n        0        0\r\n        0        0\r\n        0        0\r\n"
    "  150.000  170.000\r\n  350.000  400.000\r\n 0.000103600 0.001649900\r\n -0.001545100 0.000056700\r\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

std::string unitcommit_example() {
  harness::TempDir dir;
  harness::run_session(unitcommit_main, "kk");
  return harness::read_file("ucomt.sss");
}

}  // namespace

TEST(SafeValues, CasesThatCannotBeHeldOrSolvedEndTheirOwnWayAndStayAsTheyWere) {
  struct Case {
    const char* what;
    int (*main)();
    const char* file;
    std::string bytes;
    std::string script;
    std::string said;  // on the trace or the console
  } cases[] = {
      // Through a C string the count would end at the NUL and the garbage be ignored.
      {"a NUL byte after a number", econ_main, "econ.sss", replaced(kEcon, "108.125", "108.125\0GARBAGE"s),
       "", "econ.sss: row 1: Powdis: holds a NUL byte\n"},
      {"a NUL byte after a number", econnewton_main, "econ.sss",
       replaced(kEcon, "108.125", "108.125\0GARBAGE"s), "", "holds a NUL byte"},
      // Limits of 3e38 MW make the losses B11 P^2 overflow in the first pass.
      {"losses beyond single precision", econ_main, "econ.sss",
       replaced(kEcon, "   50.000  100.000\r\n    0.000    0.000\r\n", "3e38 100\r\n3e38 0\r\n"), "k",
       " NO CONVERGENCE IN ECONOMIC DISPATCH ITERATIONS."},
      {"losses beyond single precision", econnewton_main, "econ.sss",
       replaced(kEcon, "   50.000  100.000\r\n    0.000    0.000\r\n", "3e38 100\r\n3e38 0\r\n"), "k",
       " NO CONVERGENCE IN ECONOMIC DISPATCH ITERATIONS."},
      {"costs beyond single precision", unitcommit_main, "ucomt.sss",
       replaced(unitcommit_example(), "20.88", "3e38"), "",
       "ucomt.sss: the powers or costs of this case add up beyond single precision.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.what);
    harness::TempDir dir;
    harness::write_file(c.file, c.bytes);
    plat::CapturedRun r = harness::run_session(c.main, c.script);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE((r.trace + r.console).find(c.said), std::string::npos) << r.trace << r.console;
    EXPECT_EQ(harness::non_finite_line(r.trace) + harness::non_finite_line(r.console), "");
    EXPECT_EQ(harness::read_file(c.file), c.bytes);
  }
}
