// The REI-reduction program reiloss: the network editor with its own screen, injection
// dialogue and choice of kept buses, the power flow, the reduction and its pages, and
// rei.sss with its results.
#pragma once

#include "loadflow/case_editor.h"
#include "loadflow/case_file.h"
#include "platform/files.h"
#include "reduction/rei_case.h"

namespace reduction {

loadflow::CaseForm rei_form();

// Reads rei.sss into c: the case, status per injection and NGEN.
void read_rei_case(ReiCase& c, const std::string& text);

class ReiEditor : public loadflow::CaseEditor {
 public:
  explicit ReiEditor(ReiCase& c);
  void number_buses() override;

 protected:
  void draw_header() override;
  std::string add_prompt(int n) override;
  bool is_slack_record(int i) override;
  void list_injection_rows(loadflow::SlackTrace slack_trace) override;
  void slack_and_bases() override;
  void injections() override;
  void one_pass_listing(int pass) override;
  void change_step() override;
  void after_delete() override;

 private:
  ReiCase& rc;
  bool take_slack_ = false;  // the next listing takes Saveslk from the tagged record
  // The records as the pass found them.
  loadflow::InjTable<short> status_before_;
  loadflow::InjTable<loadflow::CaseName> names_before_;
  loadflow::InjTable<float> P_before_, Q_before_;
};

// The choice of the buses to keep: by status, or as the user types them.
void choose_kept_buses(ReiCase& c);

// Solves the power flow and reduces it. False when nothing was solved (the reason is
// shown and the dialogue goes back to the case); true with a solution, reduced or with
// the reason the reduction was refused shown on the pages.
bool rei_solve(ReiCase& c, std::string& refusal);

// The result pages; returns the end choice.
int rei_result_pages(ReiCase& c, const std::string& refusal);

// The whole file: the case and, after a solution, the results.
void rei_savecase(const ReiCase& c, plat::TextFile& f);

}  // namespace reduction
