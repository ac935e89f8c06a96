// Every program started with an argument, through the real executable: the usage on
// standard output for a request for help, on standard error for anything else, and in
// either case no file read or written and no dialogue started.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/session.h"

namespace {

struct Program {
  const char* name;
  const char* case_file;  // the file the usage must name
};
const Program kPrograms[] = {
    {"pflow", "p_flow.sss"},      {"pflowpq", "p_flow.sss"},    {"dcarea", "dc_area.sss"},
    {"dcflow", "dc_flow.sss"},    {"reiloss", "rei.sss"},       {"zbusfault", "zbus.sss"},
    {"zbusmutual", "zbus.sss"},   {"snapedit", "p_flow.sss"},   {"stateest", "stat_est.sss"},
    {"lineest", "stat_est.sss"},  {"lineimp", "l_param.sss"},   {"lineadm", "l_param.sss"},
    {"yabc2y012", "Yabcypn.sss"}, {"z012toabc", "zpnzabc.sss"}, {"econ", "econ.sss"},
    {"econnewton", "econ.sss"},   {"unitcommit", "ucomt.sss"},
};

std::vector<std::string> folder_entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  return names;
}

// The paragraph names the program, its case file, that it takes no arguments and a
// README that exists, in lines that fit the terminal.
void expect_usage_paragraph(const Program& p, const std::string& text) {
  std::string flat = text;
  for (char& c : flat)
    if (c == '\n') c = ' ';
  EXPECT_EQ(flat.rfind(std::string(p.name) + " ", 0), 0u) << text;
  EXPECT_NE(flat.find(p.case_file), std::string::npos) << text;
  EXPECT_NE(flat.find("takes no arguments"), std::string::npos) << text;
  const std::size_t readme = flat.find(std::string(SUITE_SOURCE_DIR) + "/README.md");
  EXPECT_NE(readme, std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::exists(std::string(SUITE_SOURCE_DIR) + "/README.md"));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST(Usage, HelpGoesToStandardOutputWithStatusZeroAndTouchesNoFile) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    harness::TempDir dir;
    // A case file there must stay as it is: not read into a dialogue, not rewritten.
    harness::write_file(dir.path() + "/" + p.case_file, "left alone\n");
    const harness::ProcessResult help = harness::run_program(p.name, "0\n", dir.path(), {}, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    expect_usage_paragraph(p, help.out);
    const harness::ProcessResult h = harness::run_program(p.name, "0\n", dir.path(), {}, {"-h"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out, help.out);
    EXPECT_EQ(h.err, "");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{p.case_file});
    EXPECT_EQ(harness::read_file(dir.path() + "/" + p.case_file), "left alone\n");
  }
}

TEST(Usage, AnyOtherArgumentGoesToStandardErrorWithStatusTwoAndTouchesNoFile) {
  const std::vector<std::vector<std::string>> arguments = {{"x"},           {"--version"},  {"-"},  {""},
                                                           {"--help", "x"}, {"p_flow.sss"}, {"-hh"}};
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    harness::TempDir dir;
    const std::string help = harness::run_program(p.name, "", dir.path(), {}, {"--help"}).out;
    for (const std::vector<std::string>& args : arguments) {
      SCOPED_TRACE(args.front());
      const harness::ProcessResult r = harness::run_program(p.name, "0\n", dir.path(), {}, args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, help);
    }
    EXPECT_TRUE(folder_entries(dir.path()).empty());  // no example written
  }
}

}  // namespace
