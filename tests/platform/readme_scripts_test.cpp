// The README's pipe scripts, run as they are written: the block is taken from README.md
// and run by bash from a folder laid out as the repository's top (build/release is the
// build under test), every command of it required to end with status 0.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/harness/session.h"

namespace {

namespace fs = std::filesystem;

const char* const kMarker = "<!-- The block below is run by tests/platform/readme_scripts_test.cpp. -->";

// The fenced block after the marker line, or "" when there is none.
std::string script_block(const std::string& readme) {
  std::istringstream in(readme);
  std::string line, block;
  bool marked = false, inside = false;
  while (std::getline(in, line)) {
    if (!marked) {
      marked = line == kMarker;
    } else if (!inside) {
      if (line.rfind("```", 0) == 0) inside = true;
    } else if (line == "```") {
      return block;
    } else {
      block += line + "\n";
    }
  }
  return "";
}

TEST(ReadmeScripts, EveryScriptRunsAsWrittenInItsOwnFolderAndEndsWithStatusZero) {
  const std::string block = script_block(harness::read_text(std::string(SUITE_SOURCE_DIR) + "/README.md"));
  ASSERT_FALSE(block.empty()) << "no script block after the marker in README.md";
  const char* programs[] = {"pflow",      "pflowpq",   "dcarea",   "dcflow",     "reiloss",   "zbusfault",
                            "zbusmutual", "snapedit",  "stateest", "lineest",    "lineimp",   "lineadm",
                            "yabc2y012",  "z012toabc", "econ",     "econnewton", "unitcommit"};
  for (const char* p : programs)
    EXPECT_NE(block.find("$bin/" + std::string(p) + " "), std::string::npos) << p << " has no script";

  harness::TempDir top;
  fs::create_directory("build");
  fs::create_directory_symlink(SUITE_BIN_DIR, "build/release");
  harness::write_file("scripts.sh", block);
  const int status = std::system("bash -euo pipefail scripts.sh > scripts.out 2>&1");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << harness::read_text("scripts.out");
  EXPECT_EQ(harness::read_text("scripts.out"), "");

  // Nothing is left in the top folder; the folder of the scripts holds each program's
  // case file as the scripts saved it.
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(".")) left.insert(e.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{"build", "scratch", "scripts.sh", "scripts.out"}));
  for (const char* f : {"p_flow.sss", "dc_flow.sss", "dc_area.sss", "rei.sss", "zbus.sss", "stat_est.sss",
                        "l_param.sss", "Yabcypn.sss", "zpnzabc.sss", "econ.sss", "ucomt.sss"})
    EXPECT_TRUE(harness::exists("scratch/pipe/" + std::string(f))) << f;
  // The second unitcommit run appended a second schedule to the example.
  const std::string schedule = harness::read_text("scratch/pipe/ucomt.sss");
  const std::string heading = "UNIT COMMITMENT SOLUTION";
  const std::size_t first = schedule.find(heading);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(schedule.find(heading, first + 1), std::string::npos);
}

}  // namespace
