#include "estimation/estimator_program.h"

#include <cmath>
#include <memory>

#include "estimation/estdriver.h"
#include "estimation/snapshot_file.h"
#include "estimation/snapshot_screen.h"
#include "estimation/switchslack.h"
#include "loadflow/clearlineat.h"
#include "loadflow/example_network.h"
#include "loadflow/network_program.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/text.h"

namespace estimation {

namespace {

using loadflow::clearlineat;

// What the two estimators' dialogues say and do differently.
struct DialogueForm {
  // A cprintf format that takes the number of injection records; the two texts after it are
  // printed as they stand.
  const char* setup_heading;
  const char* slack_prompt;
  const char* eliminate;
  bool line_voltages;  // the setup offers to remove the line-end voltages
};
const DialogueForm& dialogue_form(Variant v) {
  static constexpr DialogueForm kStateEst{"\r\n Only %2d busses have injections measured (MW, MVAR):\n",
                                          "\r\n Input the slack bus number from the above list: ",
                                          "\r\n Do you want to eliminate ALL power injections from the",
                                          true};
  static constexpr DialogueForm kLineEst{
      "\r\n The %2d busses with injections measured (MW, MVAR) are:\n",
      "\r\n Input the slack bus number: ", "\r\n Do you want to eliminate ALL injections from the", false};
  return v == Variant::lineest ? kLineEst : kStateEst;
}

// Any other key, Enter included, counts as no, so the questions default to leaving things
// unchanged.
bool yes(int key) {
  return key == 'y' || key == 'Y';
}

// A typed answer refused: its reason takes the prompt's row, and a key lets it be read
// before the dialogue goes on (or the screen is drawn again).
void refuse_on_row(int row, const std::string& why) {
  clearlineat(1, row);
  plat::cprintf(" %s Hit any key.", why.c_str());
  plat::getch();
}

// Why the snapshot reader would refuse these bases (Sbase in VA, Vnominal in kV) at its
// next start, as it says it ("Sbase: must be at least 0.01 VA"); empty when it takes them.
std::string base_refusal(float Sbase, float Vnominal) {
  plat::FieldReader in("", kSnapshotFile);
  try {
    check_bases(in, loadflow::BaseRecord{0, 0, Vnominal, Sbase});
  } catch (const plat::FileFormatError& e) {
    const std::string what = e.what(), record = "base record: ";
    const std::size_t at = what.find(record);
    return at == std::string::npos ? what : what.substr(at + record.size());
  }
  return "";
}

// An aggregate filled by position in estimator_main, so the order of its first three members
// matters. The Snapshot is only referred to and must outlive the dialogue.
struct Dialogue {
  Snapshot& s;
  std::unique_ptr<Estimator> est = std::make_unique<Estimator>();
  const DialogueForm& form;
  // Screen row from which the prompts are placed; snapshot_screen sets it anew from the height of
  // the table.
  int row = 5;
  int choice = 0;
  int endchoice = 0;

  void snapshot_screen();
  void change_line(int n);
  void setup();
  void results();
  void run() { estdriver(s, *est); }
  int view();  // the end choice: 0 abort, 2 save, any other a menu choice next
  int save_and_end();
  loadflow::EditorExit choose(bool show);
  // Set by menu choice 0, where nothing has been run yet; save_and_end then runs the estimator
  // first.
  bool run_before_save = false;
  void bus_table_row(int i, const Name15& name, int entry, bool slack);
};

void Dialogue::snapshot_screen() {
  row = snapshot_table(s.Nslk, {s.Liin, s.Linename, s.Pin, s.Qin, s.Pout, s.Qout, s.MP1, s.MQ1, s.busname});
  if (s.variant == Variant::lineest && transformer_records(s) > 0) {
    plat::cprintf("\r\n lineest models the %d transformer records as lines (no tap)", transformer_records(s));
    // Counts the extra notice line, so that later prompts are cleared and placed below it.
    ++row;
  }
  plat::cputs("\r\n Enter: -2 for injections and setup, -1 to see State Estimator results,");
  plat::cprintf("\r\n 0 to run&exit,   <=%2d to chng/delete a line data, >%2d to abort : ", s.Liin, s.Liin);
  row += 4;
}

void Dialogue::change_line(int n) {
  clearlineat(1, row + 2);
  plat::cprintf("\r\n Change (c) or delete (d) line  %2d flows?  enter c/d : ", n);
  const int key = plat::getch();
  if (key == 'c' || key == 'C') {
    // Held in W and var: a flow whose W form a float cannot hold is not stored. A typed
    // flow is measured, exactly 0 means not measured, as in the reading.
    auto read_end = [&](const char* end, End e, const Name15& bus, float& Pw, float& Qw) {
      double P = 0, Q = 0;  // a value beyond a float still reads, to be refused for what it is
      plat::cprintf("\r\nEnter MW, MVAR %s bus %s , then return: ", end, bus.c_str());
      const int prompt_row = plat::wherey();
      if (plat::scan("%f %f", P, Q) != 2) {
        refuse_on_row(prompt_row, plat::format("Not two numbers: the flows at %s stay.", bus.c_str()));
      } else if (!plat::within_float_limit(P * 1e6) || !plat::within_float_limit(Q * 1e6)) {
        refuse_on_row(prompt_row, plat::format("A flow beyond %.1e MW: the flows at %s stay.",
                                               plat::kFloatLimit / 1e6, bus.c_str()));
      } else {
        Pw = static_cast<float>(P * 1e6);
        Qw = static_cast<float>(Q * 1e6);
        s.MSTAT[line_status(n, e, MeasP)] = Pw == 0 ? kExcluded : kAvailable;
        s.MSTAT[line_status(n, e, MeasQ)] = Qw == 0 ? kExcluded : kAvailable;
      }
    };
    read_end("from", FromEnd, s.busname[s.MP1[n]], s.Pin[n], s.Qin[n]);
    read_end("to", ToEnd, s.busname[s.MQ1[n]], s.Pout[n], s.Qout[n]);
  } else if (key == 'd' || key == 'D') {
    plat::cputs("\r\n For observability, there must be an injection at either end of the line.");
    plat::cputs("\r\n If this is not the case, start over. Enter anything to continue. ");
    plat::getch();
    s.Pin[n] = s.Qin[n] = s.Pout[n] = s.Qout[n] = 0;
    for (End e : {FromEnd, ToEnd})
      for (Quantity q : {MeasP, MeasQ}) s.MSTAT[line_status(n, e, q)] = kExcluded;
  }
}

void Dialogue::bus_table_row(int i, const Name15& name, int entry, bool slack) {
  // Entry 0 means that the bus has no data record; its row then shows zeros.
  const bool known = entry != 0;
  plat::cprintf("\r\n%2d   %s %7.4f %7.4f  %7.4f     %s\n", i, name.c_str(),
                known ? s.PBUS[entry] / 1e6 : 0.0, known ? s.QBUS[entry] / 1e6 : 0.0,
                known ? s.VBUS[entry] : 0.0f, slack ? "Slack Bus" : "   ");
}

void Dialogue::setup() {
  clearlineat(1, row + s.Liin);
  plat::cprintf(form.setup_heading, s.Ninj);
  plat::cputs("\r\n #   name     MW     MVAR     V\n");
  for (int i = 1; i <= s.NBUSES; ++i) bus_table_row(i, s.busname[i], data_entry(s, i), i == s.NBUSES);

  plat::cputs("\r\n Do you want to change the slack bus?(Y/N): ");
  if (yes(plat::getch())) {
    plat::cputs(form.slack_prompt);
    int typed = 0;
    const bool listed = plat::scan("%d", typed) == 1 && typed >= 1 && typed <= s.NBUSES;
    if (listed && s.VBUS[data_entry(s, typed)] == 0) {
      // Its voltage is the reference and the flat start of every bus.
      plat::cprintf("\r\n Bus %d has no voltage reading: the slack bus stays %s.", typed,
                    s.busname[s.NBUSES].c_str());
    } else if (listed) {
      s.Nslk = typed;
      switchslack(s);
      if (s.variant == Variant::lineest) {
        s.V_REF = s.VBUS[data_entry(s, s.NBUSES)];
        write_busname_dat(s);
      }
    } else {
      plat::cprintf("\r\n Bus %d is not in the list 1..%d: the slack bus stays %s.", typed, s.NBUSES,
                    s.busname[s.NBUSES].c_str());
    }
  }

  plat::cputs("\r\n");
  plat::cputs(form.eliminate);
  plat::cputs("\r\n State Estimation computation ? (Y/N): ");
  plat::discard_input();
  if (yes(plat::getch())) {
    for (int n = 1; n <= kBusStatus; ++n) s.MSTAT[n] = kExcluded;
    for (int i = 1; i <= s.NBUSES; ++i) s.INJSTAT[i] = 0;
  }

  plat::cprintf("\r\n Sbase =%10.0f MW, Vbase = %7.0fkV\n", s.Sbase / 1e6, s.Vnominal);
  plat::cputs("\r\n Do you want to change either Sbase or Vnominal?(Y/N):");
  if (yes(plat::getch())) {
    plat::cputs("\r\n Input new Sbase (MW)  space Vnominal (kV):");
    const int prompt_row = plat::wherey();
    double mw = 0, kv = 0;
    // What the snapshot reader, the estimator and a saved case could not take back.
    const std::string why = [&]() -> std::string {
      if (plat::scan("%f %f", mw, kv) != 2) return "Not two numbers";
      if (!plat::within_float_limit(mw * 1e6))
        return plat::format("Sbase: %g MW is beyond a float in VA", mw);
      if (!plat::within_float_limit(kv)) return plat::format("Vnominal: %g kV is beyond a float", kv);
      if (std::string refused = base_refusal(static_cast<float>(mw * 1e6), static_cast<float>(kv));
          !refused.empty())
        return refused;
      if (!per_unit_within_float(s, mw * 1e6)) return "On that Sbase a flow is beyond a float in p.u.";
      if (!readings_within_float(s, kv)) return "Vnominal: a voltage reading beyond a float in kV";
      return "";
    }();
    if (!why.empty()) {
      refuse_on_row(prompt_row, why + ": the bases stay.");
    } else {
      s.Sbase = static_cast<float>(mw * 1e6);
      s.Vnominal = s.Vbase = static_cast<float>(kv);
      s.BSMW = s.Sbase / 1e6f;
    }
  }

  if (form.line_voltages) {
    plat::clrscr();
    clearlineat(1, 1);
    plat::cprintf("\r\n The %2d lines have voltages measured (MV) as follows:\n", s.Liin);
    plat::cputs("\r\n #   Linename     Vfrom(p.u.)    Vto(p.u.)\n");
    for (int i = 1; i <= s.Liin; ++i)
      plat::cprintf("\r\n%2d   %s    %7.4f         %7.4f\n", i, s.Linename[i].c_str(), s.Vfrom[i], s.Vto[i]);
    plat::cputs("\r\n Do you want to remove all line measured voltages from the S.E.? (Y/N): ");
    if (yes(plat::getch()))
      for (int l = 1; l <= CommonData::MAX_L; ++l)
        for (End e : {FromEnd, ToEnd}) s.MSTAT[line_status(l, e, MeasV)] = kExcluded;
  }

  plat::cputs("\r\n");
  plat::cputs("\r\nA summary of the State Estimation is the file pwr_sys.est");
  s.STEST = 0.1f;
  plat::cprintf("\r\nThe standard deviation threshold for bad data detection is  =%7.4f", s.STEST);
  plat::cputs("\r\n Change this threshold for your test?(Y/N): ");
  if (yes(plat::getch())) {
    plat::cputs("\r\n Input the new value for the standard deviation: ");
    plat::scan("%f", s.STEST);
  }

  s.WEDIT = 0;
  plat::cputs("\r\n");
  plat::cputs("\r\nAll weighting functions are W=R=1.0 as a default. ");
  plat::cputs("\r\n Do you want to change the weights for your measurements?(Y/N): ");
  if (yes(plat::getch())) s.WEDIT = 1;
}

void Dialogue::results() {
  clearlineat(1, row + s.Liin);
  plat::cprintf("\r\n The %2d busses with injections measured (MW, MVAR) are:\n", s.Ninj);
  plat::cputs("\r\n #   name     MW     MVAR     V\n");
  // Each record beside its own bus's values; the reference bus stands last.
  for (int k = 1; k <= s.Ninj; ++k) {
    const int entry = record_entry(s, k);
    bus_table_row(k, s.INJNAME[k], entry, entry != 0 && entry == data_entry(s, s.NBUSES));
  }
  s.STEST = 0.1f;
  plat::cprintf("\r\nStandard deviation for bad data test = %7.4f", s.STEST);
  plat::cputs("\r\nA summary of the State Estimation is the file pwr_sys.est");
  plat::cputs("\r\nEnter anything to see State Estimator results : ");
  // The prompt stands on the bottom row: one more row down leaves that row empty, so that a
  // terminal one row short loses an empty row instead of drawing two rows over each other.
  if (plat::wherey() == plat::Screen::rows) plat::cputs("\n");
  plat::getch();
}

int Dialogue::view() {
  for (;;) {
    plat::textcolor(plat::LIGHTGREEN);
    plat::textbackground(plat::BLUE);
    plat::clrscr();
    row = 5;
    const std::optional<std::string> text = plat::read_text("pwr_sys.est");
    if (!text) {
      // On the report's page, where the report would stand, and as the reason the program ends.
      plat::cputs("Cannot open pwr_sys.est file.\n");
      plat::refuse("Cannot open pwr_sys.est file.\n");
    }
    page_report(*text);
    plat::cputs(kRule);
    plat::cputs("\r\n");
    row += 3;
    endchoice =
        loadflow::end_choice("\r\n Enter 0 to abort, 1 to view again, 2 to save solution in stat_est.sss: ");
    if (endchoice != 1) return endchoice;  // 1 views the report again
  }
}

int Dialogue::save_and_end() {
  if (run_before_save) run();
  if (!has_estimate(*est)) {
    plat::clrscr();
    plat::cputs(
        "No estimate came out of the run: stat_est.sss is saved without estimates.\r\n"
        "Hit any key to clear this message.");
    plat::getch();
  }
  save_estimate(s, *est);
  plat::leave_console();
  return 0;
}

// Menu choices until one leads to a run: the setup or the results (a run and the viewer
// follow), or 0 (a run and the save).
loadflow::EditorExit Dialogue::choose(bool show) {
  for (;;) {
    // With show false the first prompt is read on the screen as it stands; every later round draws
    // the table again, so an edited line shows its new flows.
    if (show) snapshot_screen();
    show = true;
    // Without this, the rest of a mistyped line could make the same read fail again and again.
    plat::discard_input();
    if (plat::scan("%d", choice) != 1) continue;
    if (choice > s.Liin) plat::exit_program(0);
    if (choice <= -2) {
      setup();
      return loadflow::EditorExit::Solve;
    }
    if (choice == -1) {
      results();
      return loadflow::EditorExit::Solve;
    }
    if (choice == 0) {
      clearlineat(1, row + 2);
      run_before_save = true;
      return loadflow::EditorExit::Save;
    }
    change_line(choice);
  }
}

void write_example(plat::TextFile& f) {
  auto c = std::make_unique<loadflow::NetworkCase>();
  loadflow::write_example_network(*c, f);
}

}  // namespace

void page_report(const std::string& text) {
  plat::cputs("\r\nEach keyboard enter reads a line of PWR_SYS.EST. The results:\r\n");
  plat::getch();
  std::size_t pos = 0;
  std::string shown;  // one screen line, written at once: the same text as char by char
  for (int line = 1; line <= 200; ++line) {
    shown.clear();
    bool end = false;
    for (int c = 1; c <= 100; ++c) {
      const char ch = pos < text.size() ? text[pos++] : ' ';
      shown += ch;
      if (ch == '$') {
        end = true;
        break;
      }
      if (ch == '\n') {
        shown += '\r';
        break;
      }
    }
    plat::cputs(shown);
    if (end) return;
    plat::getch();
  }
}

int estimator_main(Variant v) {
  plat::textmode_c80();
  plat::normal_cursor();
  plat::clrscr();
  plat::tprintf("The data file is : %15s \n", kSnapshotFile);
  plat::tprintf("State Estimation for snapshot in %s\n", kSnapshotFile);
  const plat::LoadedCase lc = plat::load_case_file(
      {kSnapshotFile, write_example, "Cannot open p_flow.sss file, or it is not present.\n"});
  auto s = std::make_unique<Snapshot>();
  s->variant = v;
  read_snapshot(*s, lc.text, kSnapshotFile);
  // Brings the slack bus to the last position before the names are written, so that busname.dat
  // follows the order the estimator uses.
  switchslack(*s);
  write_busname_dat(*s);

  Dialogue d{*s, std::make_unique<Estimator>(), dialogue_form(v)};
  return loadflow::run_network_program({[&] { return d.choose(true); }, [&] { return d.choose(false); },
                                        [&] {
                                          // Reports true whatever the outcome: a refused or
                                          // diverging run also leaves a pwr_sys.est ending in "$"
                                          // for the viewer.
                                          d.run();
                                          return true;
                                        },
                                        [&] { return d.view(); }, [&] { return d.save_and_end(); }});
}

}  // namespace estimation
