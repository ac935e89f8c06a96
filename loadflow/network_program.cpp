#include "loadflow/network_program.h"

#include "platform/console.h"

namespace loadflow {

std::function<EditorExit()> editor_case_screen(CaseEditor& editor) {
  return [&editor] {
    editor.number_buses();
    return editor.run();
  };
}

std::function<EditorExit()> editor_menu_choice(CaseEditor& editor) {
  return [&editor] {
    int choice = editor.choice;  // a number that does not parse keeps the last choice
    plat::scan("%d", choice);
    return editor.dispatch(choice);
  };
}

int run_network_program(const ProgramSteps& steps) {
  EditorExit next = steps.case_screen();
  for (;;) {
    if (next == EditorExit::Save) return steps.save();
    if (!steps.solve()) {
      next = steps.case_screen();
      continue;
    }
    switch (steps.result_pages()) {
      case 0:
        return 0;  // abort: nothing saved, the screen keeps its colours
      case 1:
        next = steps.case_screen();
        break;
      case 2:
        return steps.save();
      default:
        next = steps.menu_choice();
    }
  }
}

}  // namespace loadflow
