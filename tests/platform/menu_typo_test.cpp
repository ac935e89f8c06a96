// An answer that is not a number at a numbered menu of any program chooses nothing:
// the menu's invalid-item message or its prompt comes again, and the next number is
// the choice. Run through the built executables on a pipe.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/session.h"

namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

struct MenuTypo {
  const char* before;  // a pflow session that makes the program's snapshot, or nullptr
  const char* program;
  std::string script;  // keys and answers, the typo among them
  const char* again;   // what the typo brings back
  std::size_t times;   // how often `again` is on the console in the whole session
  const char* file;    // the file the number after the typo writes, and what it holds
  const char* written;
};

const char* const kEditorPrompt = "to chng/delete a line,    > 7 to add line : ";
const char* const kDcEditorPrompt = "to chng/delete a line,    > 2 to add line : ";
const char* const kEndPrompt = " Enter 0 to abort, 1 for a new case, 2 to save results in .sss: ";

const MenuTypo kTypos[] = {
    // The case screen: "x" would have saved and left; now the screen comes again and
    // -2 solves. The end choice 2 saves the solved case.
    {nullptr, "pflow", "x\n-2\nnnkkkkkk2\n", kEditorPrompt, 2, "p_flow.sss", "Slack bus inj ="},
    {nullptr, "pflowpq", "x\n-2\nnnkkkkkk2\n", kEditorPrompt, 2, "p_flow.sss", "Slack bus inj ="},
    {nullptr, "dcarea", "junk\n-2\nnn1234562\n", " 0 for EXIT,   <= 7 to chng/delete a line", 2,
     "dc_area.sss", "Slack bus inj ="},
    {nullptr, "dcflow", "?\n-2\nnn1232\n", kDcEditorPrompt, 2, "dc_flow.sss", "Slack bus inj ="},
    // The end prompt of the result pages: "x" would have aborted (pflow) or read a menu
    // choice (dcflow); now the prompt comes again and 2 saves.
    {nullptr, "pflow", "-2\nnnkkkkkkx\n2\n", kEndPrompt, 2, "p_flow.sss", "Slack bus inj ="},
    {nullptr, "dcflow", "-2\nnn123y\n2\n", kEndPrompt, 2, "dc_flow.sss", "Slack bus inj ="},
    // A menu choice over the result page (after another end number): what is not a
    // number is passed over, and 0 saves the solved case.
    {nullptr, "pflow", "-2\nnnkkkkkk5\nx\n0\n", kEndPrompt, 1, "p_flow.sss", "Slack bus inj ="},
    // unitcommit's end prompt: "x" would have left without the schedule.
    {nullptr, "unitcommit", "kx\n2\n", " Enter 0 to exit, enter 2 to save results in ucomt.sss : ", 2,
     "ucomt.sss", "UNIT COMMITMENT SOLUTION"},
    // The line-model programs' item menus: their invalid-item message, a key, the
    // screen again; 0 then y saves.
    {nullptr, "lineimp", "x\nk0\nytitle\n", "Error: invalid input item. Hit any key to continue.", 1,
     "l_param.sss", "title"},
    // The case screens of zbusfault and lineest: the screen again, then 0.
    {nullptr, "zbusfault", "x\n0\n", "to add new line : ", 2, nullptr, nullptr},
    {nullptr, "lineest", "x\n0\n", " Enter: -2 for injections and setup", 2, nullptr, nullptr},
    // The end prompts of the reduction and estimation programs.
    {nullptr, "reiloss", "-2\nnnnkkkkkkx\n2\n", "2 to save results in rei.sss: ", 2, "rei.sss",
     "Slack bus inj ="},
    {nullptr, "stateest", "-2\nnnnnnn" + std::string(120, '\n') + "x\n2\n",
     "2 to save solution in stat_est.sss: ", 2, "stat_est.sss", "  7   0"},
    {"-2\nnnkkkkkk2\n", "snapedit", "-3\ny\n.06\nn\nkkkkkkx\n2\n", "2 to save results in p_flow.sss: ", 2,
     "p_flow.sss", "     LNLTAP  0.0000   0.0000 deg."},
    {nullptr, "yabc2y012", "x\nk0\ny", "Error: invalid input item. Hit any key to continue.", 1, nullptr,
     nullptr},
};

TEST(MenuTypo, ANonNumberAtEveryKindOfMenuChoosesNothing) {
  for (const MenuTypo& t : kTypos) {
    SCOPED_TRACE(t.program + (" with " + t.script));
    harness::TempDir dir;
    if (t.before) {
      ASSERT_EQ(harness::run_program("pflow", t.before, dir.path()).status, 0);
    }
    harness::ProcessResult r = harness::run_program(t.program, t.script, dir.path());
    EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 600 ? r.err.size() - 600 : 0);
    EXPECT_EQ(occurrences(r.err, t.again), t.times);
    if (t.file) {
      EXPECT_NE(harness::read_text(dir.path() + "/" + t.file).find(t.written), std::string::npos);
    }
  }
}

}  // namespace
