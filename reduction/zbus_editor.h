// The case editor of the bus impedance programs: the numbered editor with the zbus case
// screen, its line dialogues, its -1 dialogue (the two base quantities) and, at -2, the
// bus-to-ground element dialogue.
#pragma once

#include "loadflow/case_editor.h"
#include "reduction/zbus_case.h"

namespace reduction {

class ZbusEditor : public loadflow::CaseEditor {
 public:
  explicit ZbusEditor(ZbusCase& c);
  void number_buses() override;

 protected:
  void draw_header() override;
  void draw_line_row(int i) override;
  void draw_menu() override;
  std::string change_prompt(int n) override;
  std::string add_prompt(int n) override;
  void slack_and_bases() override;
  void injections() override;
  bool buses_fit() const override;
  std::string line_refusal(int n) const override;

 private:
  ZbusCase& z;
};

}  // namespace reduction
