/*
 * Drives the program loop with scripted steps in place of real screens and solver, then compares
 * the order of calls and the exit status. Each step logs its name and, except for save, takes its
 * answer from a queue, so a table row describes one whole session.
 */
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

  // Logs the call before looking for an answer, so an unscripted step also shows up in the log.
  template <typename T>
  T next(const char* what, std::deque<T>& answers) {
    log += what;
    if (answers.empty()) {  // the loop asked more than the script holds: end it (Save, false, 0)
      ADD_FAILURE() << "unscripted " << what;
      return T{};
    }
    T a = answers.front();
    answers.pop_front();
    return a;
  }

  // The lambdas hold this, so the Script must stay alive and in place while the steps are used.
  // The case screen and the menu draw on the same exits queue, in call order.
  loadflow::ProgramSteps steps() {
    return {
        .case_screen = [this] { return next("screen ", exits); },
        .menu_choice = [this] { return next("menu ", exits); },
        .solve = [this] { return next("solve ", solved); },
        .result_pages = [this] { return next("pages ", end_choices); },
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
  // In the last row, 7 and -1 both lead to the menu: its first answer, Solve, runs another solve,
  // and its second, Save, ends with status 3.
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
    // Leftover answers would mean that the loop ended before playing the whole script.
    EXPECT_TRUE(s.exits.empty() && s.solved.empty() && s.end_choices.empty());
  }
}
