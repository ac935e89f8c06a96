// The DC power-flow program, built twice: dcarea on dc_area.sss and dcflow on
// dc_flow.sss. Everything but the case file, the example, choice c of the injection
// dialogue and one trace line of calcangle is common to the two builds.
#pragma once

#include "loadflow/calcangle.h"
#include "loadflow/case_editor.h"
#include "loadflow/case_file.h"
#include "platform/files.h"

namespace loadflow {

// The case file of a build: dc_area.sss or dc_flow.sss, no markers, DC reading.
CaseForm dc_form(DcVariant v);

// The build's built-in example, in memory (flows in MW, end voltages as written).
void dc_example(DcCase& c, DcVariant v);

// The case editor with the DC screen, line dialogues and injection dialogue.
class DcEditor : public CaseEditor {
 public:
  DcEditor(DcCase& c, DcVariant v);

 protected:
  void draw_header() override;
  void draw_line_row(int i) override;
  std::string add_prompt(int n) override;
  bool is_slack_record(int i) override;
  void injections() override { one_pass_injections(); }
  void one_pass_listing(int pass) override;
  void change_step() override;
  void after_delete() override { follow_slack_record(); }
  // The MW of a DC solution do not depend on the base: the save converts them with the
  // base they were solved on, so a new base leaves the solution standing.
  void bases_changed() override {}

 private:
  void list_rows();
  void change_records_mw();
  void follow_slack_record();
  const DcVariant variant;
};

// Fills PINJW and runs calcangle. A refused case is reported on the console and
// nothing of the case changes; false then.
bool dc_solve(DcCase& c, DcVariant v);

// The result pages bus by bus, storing the line flows; returns the end choice.
int dc_result_pages(DcCase& c);

// The whole case file: the case and, after a solution of this run, the results.
void dc_savecase(const DcCase& c, plat::TextFile& f, DcVariant v);

// The whole program.
int dc_main(DcVariant v);

}  // namespace loadflow
