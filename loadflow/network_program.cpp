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
  // Over the result page no prompt is drawn: what is not a number is passed over.
  return [&editor] { return editor.dispatch(plat::menu_choice([] {})); };
}

void open_result_page() {
  plat::window(7, 7, 150, 40);
  plat::textbackground(plat::BLUE);
  plat::textcolor(plat::LIGHTGREEN);
  plat::clrscr();
}

int end_choice(const char* prompt) {
  plat::cputs(prompt);
  return plat::menu_choice([prompt] { plat::cputs(prompt); });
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
