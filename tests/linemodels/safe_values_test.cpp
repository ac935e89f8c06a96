// Typed line and matrix data at the edges of what a case can hold: a name with a NUL
// byte is asked again, a geometry or an admittance whose results would overflow is not
// stored, and what is saved reads back.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "tests/harness/random_session.h"
#include "tests/harness/session.h"

int lineimp_main();
int lineadm_main();
int yabc2y012_main();

TEST(SafeValues, TypedLineDataThatACaseCannotHoldIsNotStored) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    int (*main)();
    const char* file;
    std::string script;
    std::string said;   // on the console
    std::string saved;  // in the file afterwards
  } cases[] = {
      {"a NUL byte in the title", lineimp_main, "l_param.sss", "0\nyAB\0CD\nTITLE\n"s,
       "A name cannot hold a NUL byte; type it again: ", "\nTITLE  'N'"},
      // Conductor a at x = 3e38 ft lies farther from the others than any quotient holds.
      {"a conductor beyond single precision", lineimp_main, "l_param.sss", "4\n3e38\n106\nk0\nyKEPT\n",
       "lie too far apart for a case to hold", "\n  26.00   106.00   -26.00   106.00\n"},
      {"a conductor beyond single precision", lineadm_main, "l_param.sss", "4\n3e38\n106\nk0\nyKEPT\n",
       "lie too far apart for a case to hold", "\n  26.00   106.00   -26.00   106.00\n"},
      {"a node's admittances beyond single precision", yabc2y012_main, "Yabcypn.sss",
       "1\n3e38 0\nk4\n3e38 0\nk0\nY", " Not stored: a node's sum of admittances would overflow.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.what);
    harness::TempDir dir;
    plat::CapturedRun r = harness::run_session(c.main, c.script);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.console.find(c.said), std::string::npos) << r.console;
    EXPECT_EQ(harness::non_finite_line(r.trace) + harness::non_finite_line(r.console), "");
    const std::string saved = harness::read_text(c.file);
    EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
    plat::CapturedRun next = harness::run_session(c.main, "");
    EXPECT_FALSE(harness::has_refusal_line(next.trace, c.file)) << next.trace;
  }
}
