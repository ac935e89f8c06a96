// The loop that the network programs share: case screen and editor, solution, result
// pages, end choice (0 abort, 1 back to the case screen, 2 save, any other number: the
// next number typed is a menu choice), save. Each program hands in its own steps.
#pragma once

#include <functional>

#include "loadflow/case_editor.h"

namespace loadflow {

struct ProgramSteps {
  // Number the buses, draw the case screen and carry out menu choices until one leads
  // out (save, or solve).
  std::function<EditorExit()> case_screen;
  // Read the next number as a menu choice, over the result page, and go on as case_screen.
  std::function<EditorExit()> menu_choice;
  // The solution with its own dialogue; false when the case was refused and nothing was
  // solved (the case screen follows).
  std::function<bool()> solve;
  // The result pages; returns the end choice.
  std::function<int()> result_pages;
  // Save the case and end; returns the exit status.
  std::function<int()> save;
};

// The case screen and menu choices of a CaseEditor, for ProgramSteps.
std::function<EditorExit()> editor_case_screen(CaseEditor& editor);
std::function<EditorExit()> editor_menu_choice(CaseEditor& editor);

// Opens a result page: light green on blue over the whole screen (the window asked for
// does not fit 80x25, so the console keeps the full screen), cleared.
void open_result_page();

// The end prompt of the result pages and the end choice typed after it; an answer that
// is not a number shows the prompt again.
int end_choice(const char* prompt = "\r\n Enter 0 to abort, 1 for a new case, 2 to save results in .sss: ");

// Runs the loop until the program ends; returns the exit status.
int run_network_program(const ProgramSteps& steps);

}  // namespace loadflow
