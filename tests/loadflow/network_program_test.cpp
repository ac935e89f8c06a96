#include "loadflow/network_program.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

using loadflow::EditorExit;

namespace {

// Steps that log their calls and answer from scripts: the editor's exits, the solve
// results and the end choices, in order.
struct Script {
  std::deque<EditorExit> exits;
  std::deque<bool> solved;
  std::deque<int> end_choices;
  std::string log;

  loadflow::ProgramSteps steps() {
    auto next_exit = [this](const char* what) {
      log += what;
      EditorExit e = exits.front();
      exits.pop_front();
      return e;
    };
    return {
        .case_screen = [=] { return next_exit("screen "); },
        .menu_choice = [=] { return next_exit("menu "); },
        .solve =
            [this] {
              log += "solve ";
              bool ok = solved.front();
              solved.pop_front();
              return ok;
            },
        .result_pages =
            [this] {
              log += "pages ";
              int e = end_choices.front();
              end_choices.pop_front();
              return e;
            },
        .save =
            [this] {
              log += "save";
              return 3;  // passed through as the exit status
            },
    };
  }
};

}  // namespace

TEST(NetworkProgram, EndChoicesLeadBackSaveOrAbort) {
  constexpr EditorExit Save = EditorExit::Save, Solve = EditorExit::Solve;
  struct Case {
    const char* what;
    std::deque<EditorExit> exits;
    std::deque<bool> solved;
    std::deque<int> end_choices;
    const char* log;
    int status;
  };
  const Case cases[] = {
      {"save from the menu", {Save}, {}, {}, "screen save", 3},
      {"abort after the pages", {Solve}, {true}, {0}, "screen solve pages ", 0},
      {"save after the pages", {Solve}, {true}, {2}, "screen solve pages save", 3},
      {"a refused case returns to the case screen",
       {Solve, Save},
       {false},
       {},
       "screen solve screen save",
       3},
      {"1: a new case", {Solve, Solve}, {true, true}, {1, 0}, "screen solve pages screen solve pages ", 0},
      {"another number: a menu choice over the page",
       {Solve, Solve, Save},
       {true, true},
       {7, -1},
       "screen solve pages menu solve pages menu save",
       3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Script s{k.exits, k.solved, k.end_choices, ""};
    EXPECT_EQ(loadflow::run_network_program(s.steps()), k.status);
    EXPECT_EQ(s.log, k.log);
    EXPECT_TRUE(s.exits.empty() && s.solved.empty() && s.end_choices.empty());
  }
}
