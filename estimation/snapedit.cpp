// snapedit: edits a solved power-flow case as a measurement snapshot (line flows at a
// named end, dropped lines, injections, reference bus, bases), puts multiplicative noise
// on its flows, bus voltages and injections, and saves it back to p_flow.sss.
//
// Inside, flows are held in W and var, bus voltages in kV and injections in MW and MVAR.
#include <cmath>
#include <memory>
#include <string>

#include "estimation/snapshot_file.h"
#include "estimation/snapshot_screen.h"
#include "loadflow/clearlineat.h"
#include "loadflow/network_program.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/text.h"

namespace estimation {

namespace {

using loadflow::clearlineat;

constexpr float kW = 1e6f;
constexpr float kNoFlow = 1.0e-4f;  // a typed 0 (W, var): small, but still a reading

// Flows and injections are held in W and var by the estimators (and by snapedit, for the
// flows).
using loadflow::fits_in_W;

struct SnapEdit {
  // ---- as read ----
  int Liin = 0, Trin = 0, NLINES = 0, NBUSES = 0;
  int Nslk = 0;  // the BaseRecord's: the position of the reference's injection record
  int Ninj = 0;
  float Vnominal = 0, Sbase = 0;
  SnapshotFile file;           // as read last
  LineTab<LineRecord> record;  // each kept line's record as read
  LineTab<Name15> Linename;
  LineTab<int> MP1, MQ1;
  LineTab<float> Pin, Qin, Pout, Qout;  // W, var
  BusTab<Name15> busname;
  BusTab<float> VBUS;                 // kV
  BusTab<float> PBUS, QBUS;           // MW, MVAR
  InjTab<InjectionRecord> injection;  // as read: the values of a record that names no bus
  int reference = 0;                  // bus number; 0 when no record names one

  // ---- carried across readings ----
  Name15 dropped = " ";
  float noise = 0;
  plat::Lcg random;

  int row = 5;
  int choice = 0, endchoice = 0;
};

// The bus that injection record k names, 0 when none.
int record_bus(const SnapEdit& e, int k) {
  return find_bus(e.busname, e.NBUSES, e.injection[k].bus.str());
}

// A record's MW and MVAR: its bus's values, or as read when it names no bus.
float record_P(const SnapEdit& e, int k) {
  const int j = record_bus(e, k);
  return j == 0 ? e.injection[k].P : e.PBUS[j];
}
float record_Q(const SnapEdit& e, int k) {
  const int j = record_bus(e, k);
  return j == 0 ? e.injection[k].Q : e.QBUS[j];
}

void read(SnapEdit& e) {
  plat::textmode_c80();
  plat::normal_cursor();
  plat::clrscr();
  plat::tprintf("The root file is : %15s \n", kSnapshotFile);
  plat::tprintf("Modify snapshot computed by power flow in %s\n", kSnapshotFile);
  plat::check_case_path(kSnapshotFile);
  const std::optional<std::string> text = plat::read_text(kSnapshotFile);
  if (!text) plat::refuse("Cannot open input file.\n");
  plat::FieldReader in(*text, kSnapshotFile);
  const SnapshotFile f = read_snapshot_file(in);
  // What the estimators would refuse in the saved snapshot is refused here.
  check_reference_bus(in, f, [&](const LineRecord& r) { return !plat::same_name(r.Linename, e.dropped); });
  e.file = f;

  e.NBUSES = 0;
  e.Trin = 0;
  e.NLINES = 0;
  e.Liin = f.header.Liin;
  e.Trin = f.header.Trin;
  // A new reading starts from the file alone: nothing of the last one stays at a bus.
  e.PBUS.fill(0);
  e.QBUS.fill(0);
  for (int i = 1; i <= f.header.Liin; ++i) {
    const LineRecord& r = f.lines[i];
    if (plat::same_name(r.Linename, e.dropped)) continue;
    const int n = ++e.NLINES;
    e.record[n] = r;
    e.Linename[n] = r.Linename;
    e.Pin[n] = r.Pin * kW;
    e.Qin[n] = r.Qin * kW;
    e.Pout[n] = r.Pout * kW;
    e.Qout[n] = r.Qout * kW;
    plat::tprintf("Line %2d name is : %s\n ", n, r.Linename.c_str());
    number_line_ends(in, i, r, e.busname, e.NBUSES, e.MP1[n], e.MQ1[n], [&](End end, int b) {
      e.VBUS[b] = end == FromEnd ? r.Vfrom : r.Vto;
      plat::tprintf(end == FromEnd ? "NBUSES=%4d from %15s\n" : "NBUSES=%4d to %15s\n", b,
                    e.busname[b].c_str());
    });
  }
  for (int j = 1; j <= e.NBUSES; ++j)
    plat::tprintf("j= %3d saved bus = %s V= %7.4f\n", j, e.busname[j].c_str(), e.VBUS[j]);

  e.Nslk = f.base.Nslk;
  e.Ninj = f.base.Ninj;
  e.Vnominal = f.base.Vnominal;
  e.Sbase = f.base.Sbase;
  plat::tprintf("%2d injections at p.u.  Sbase = %10.0f, Vbase = %7.0f\n", e.Ninj, e.Sbase, e.Vnominal);
  e.reference = 0;
  float Vref = 0;
  for (int k = 1; k <= e.Ninj; ++k) {
    const InjectionRecord& r = f.injections[k];
    e.injection[k] = r;
    plat::tprintf("Injection =%3d %s  %7.3f %7.3f\n", k, r.bus.c_str(), r.P, r.Q);
    const int j = record_bus(e, k);
    if (j == 0) continue;
    e.PBUS[j] = r.P;
    e.QBUS[j] = r.Q;
    plat::tprintf("Injection =%3d %s  %7.3f %7.3f\n", j, r.bus.c_str(), r.P, r.Q);
    plat::tprintf(" Saved bus=  %2d Bus = %s  V= %7.3f \n", k, e.busname[j].c_str(), e.PBUS[j]);
    // The reference is the bus that injection record Nslk names.
    if (k == e.Nslk) {
      e.reference = j;
      Vref = e.VBUS[j];
    }
  }
  plat::tprintf(" Voltage reference = %7.6f  p.u.at bus %3d\n", Vref, e.reference);
}

void snapshot_screen(SnapEdit& e) {
  e.row = snapshot_table(e.reference,
                         {e.NLINES, e.Linename, e.Pin, e.Qin, e.Pout, e.Qout, e.MP1, e.MQ1, e.busname});
  plat::cputs("\r\n Enter -3 to add noise to these measurements");
  plat::cputs("\r\n Enter: -2 to display bus injections, -1 to change reference bus#,");
  plat::cprintf("\r\n 0 to exit,   <=%2d to chng/delete a line data, or  >%2d to exit : ", e.NLINES,
                e.NLINES);
  e.row += 4;
}

// A refusal on the prompt row, seen before the screen is drawn again.
void refuse(const std::string& why) {
  plat::cputs("\r\n " + why + " Hit any key.");
  plat::getch();
}

// Whether the file read without line `name` (the next reading) still has its reference.
bool reference_without(const SnapEdit& e, const Name15& name) {
  plat::FieldReader unused(std::string(), kSnapshotFile);
  try {
    check_reference_bus(unused, e.file,
                        [&](const LineRecord& r) { return !plat::same_name(r.Linename, name); });
  } catch (const plat::FileFormatError&) {
    return false;
  }
  return true;
}

// True when the line was dropped: the file is to be read again without it.
bool change_line(SnapEdit& e) {
  clearlineat(1, e.row + 2);
  plat::cputs("\r\n Change (C) or delete (D) line data? Enter C or D : ");
  const int key = plat::getch();
  if (key == 'c' || key == 'C') {
    plat::cputs("\r\nEnter line name (space) name of from bus or to bus, then return.");
    Name15 line, bus;
    plat::scan("%s %s", line, bus);
    bool found = false;
    for (int i = 1; i <= e.NLINES; ++i) {
      const int result = plat::compare_nocase(line.str(), e.Linename[i].str());
      plat::tprintf("result= %3d \n ", result);
      plat::tprintf("j= %3d frombus = %15s MP1 is bus %15s\n ", i, e.busname[e.MP1[i]].c_str(),
                    BusTab<Name15>::in_range(i) ? e.busname[i].c_str() : "");
      if (result != 0) continue;
      found = true;
      plat::cprintf("\r\n For line #%2d enter P,Q (MW,MVAR) line flow near bus %s: ", i, bus.c_str());
      float P = 0, Q = 0;
      const bool read = plat::scan("%f %f", P, Q) == 2;
      const float Pw = P == 0 ? kNoFlow : P * kW, Qw = Q == 0 ? kNoFlow : Q * kW;
      if (!read || !plat::within_float_limit(Pw) || !plat::within_float_limit(Qw)) {
        refuse("P and Q must be numbers of at most 3.4e32 MW and MVAR: nothing changed.");
      } else if (plat::same_name(bus, e.busname[e.MP1[i]])) {
        e.Pin[i] = Pw;
        e.Qin[i] = Qw;
      } else if (plat::same_name(bus, e.busname[e.MQ1[i]])) {
        e.Pout[i] = Pw;
        e.Qout[i] = Qw;
      } else {
        refuse("Bus " + bus.str() + " is no end of line " + e.Linename[i].str() + ": nothing changed.");
      }
    }
    if (!found) refuse("No line is named " + line.str() + ": nothing changed.");
  } else if (key == 'd' || key == 'D') {
    plat::cputs("\r\nEnter name of the line to delete then return: ");
    Name15 name;
    plat::scan("%s", name);
    bool named = false;
    for (int i = 1; i <= e.NLINES; ++i) named = named || plat::same_name(name, e.Linename[i]);
    if (!named) {
      refuse("No line is named " + name.str() + ": nothing dropped.");
    } else if (!reference_without(e, name)) {
      refuse("Without line " + name.str() + " the snapshot has no reference bus to save: nothing dropped.");
    } else {
      e.dropped = name;
      return true;
    }
  }
  return false;
}

void injection_rows(const SnapEdit& e) {
  for (int k = 1; k <= e.Ninj; ++k)
    plat::cprintf("\r\n%2d     %s %7.4f %7.4f       %s\n", k, e.injection[k].bus.c_str(), record_P(e, k),
                  record_Q(e, k), e.reference != 0 && record_bus(e, k) == e.reference ? "Slack Bus" : "   ");
}

void type_reference(SnapEdit& e, const char* prompt) {
  plat::cputs(prompt);
  int typed = 0;
  if (plat::scan("%d", typed) == 1 && typed >= 1 && typed <= e.NBUSES)
    e.reference = typed;
  else
    plat::cprintf("\r\n Bus %d is not in 1..%d: the reference bus stays as it was.", typed, e.NBUSES);
}

void reference_and_bases(SnapEdit& e) {
  clearlineat(1, e.row + e.NLINES);
  plat::cprintf("\r\n The %2d busses with injections measured (MW, MVAR) are:\n", e.Ninj);
  injection_rows(e);
  plat::cputs("\r\n Do you want to change the slack bus?(Y/N):");
  int key = plat::getch();
  if (key == 'y' || key == 'Y') type_reference(e, "\r\n Input the slack bus number: ");
  plat::cprintf("\r\n Sbase =%10.0f MW, Vbase = %7.0fkV\n", e.Sbase / 1e6, e.Vnominal);
  plat::cputs("\r\n Do you want to change either Sbase or Vnominal?(Y/N):");
  key = plat::getch();
  if (key == 'y' || key == 'Y') {
    plat::cputs("\r\n Input new Sbase (MW) and Vnominal (kV):");
    float mw = 0, kv = 0;
    plat::scan("%f", mw);
    plat::scan("%f", kv);
    if (const std::string why = loadflow::typed_bases_refusal(mw * 1e6, kv); why.empty()) {
      e.Sbase = mw * 1e6f;
      e.Vnominal = kv;
    } else {
      plat::cputs("\r\n " + why + " The bases stay as they were.");
    }
  }
}

void specified_injections(SnapEdit& e) {
  clearlineat(1, e.row + e.NLINES);
  plat::cprintf("\r\n The %2d busses with injections specified (MW, MVAR) are:\n", e.Ninj);
  injection_rows(e);
  plat::cputs("\r\nEnter: c to change the data, or n to skip : ");
  const int key = plat::getch();
  if (key == 'c' || key == 'C') {
    plat::cputs("\r\n Please enter bus number (space) MW (space) MVAR then return.");
    int b = 0;
    float P = 0, Q = 0;
    const int read = plat::scan("%d %f %f", b, P, Q);
    if (read >= 1 && (b < 1 || b > e.NBUSES)) {
      plat::cprintf("\r\n Bus %d is not in 1..%d: no injection changed.", b, e.NBUSES);
    } else if (read < 3 || !fits_in_W(P) || !fits_in_W(Q)) {
      plat::cputs("\r\n MW and MVAR must be numbers of at most 3.4e32: no injection changed.");
    } else {
      e.PBUS[b] = P;
      e.QBUS[b] = Q;
    }
    plat::cputs("\r\n Do you want to change the reference bus designation ?(Y/N):");
    const int k2 = plat::getch();
    if (k2 == 'y' || k2 == 'Y') type_reference(e, "\r\n Enter the new reference bus number : ");
  }
  injection_rows(e);
}

// factor = 1 + ((r mod 100) - 50) x noise, r the last of n + 1 draws after n grows by one.
float factor(int k, float noise) {
  return 1.0f + static_cast<float>(k) * noise;
}

float draw_factor(SnapEdit& e, int& n) {
  n = n + 1;
  int r = 0;
  for (int k = 0; k <= n; ++k) r = e.random.next();
  return factor((r % 100) - 50, e.noise);
}

void write_line(plat::TextFile& f, const SnapEdit& e, int i, const char* fmt);

// One noise run from n = 6: nine factors per line and two per bus, applied in place;
// with `modata` the factors are traced and the noisy case written to it.
void noise_run(SnapEdit& e, plat::TextFile* modata) {
  int n = 6;
  if (modata) plat::tprintf("Random no. init = %2d\n", n);
  if (modata) modata->printf("%3d %3d\n", e.NLINES, e.Trin);
  for (int i = 1; i <= e.NLINES; ++i) {
    float* at[] = {&e.Pin[i], &e.Qin[i], &e.VBUS[e.MP1[i]], &e.Pout[i], &e.Qout[i], &e.VBUS[e.MQ1[i]]};
    for (int k = 0; k < 6; ++k) {
      const float factor = draw_factor(e, n);
      if (modata && k == 0) plat::tprintf(" i= %2d Noise =%6.5f\n", i, factor);
      if (modata && k > 0) plat::tprintf(k == 5 ? "   %5.4f\n" : "   %5.4f", factor);
      *at[k] *= factor;
    }
    // Three more factors: the first is traced only, the others fall on the end buses'
    // voltages once more.
    float* again[] = {nullptr, &e.VBUS[e.MP1[i]], &e.VBUS[e.MQ1[i]]};
    for (float* v : again) {
      const float factor = draw_factor(e, n);
      if (modata) plat::tprintf(" i= %2d Resis Noise =%6.5f\n", i, factor);
      if (v) *v *= factor;
    }
    if (modata)
      write_line(
          *modata, e, i,
          "%3d %s %3d      %10.8f %10.8f   %10.8f %10.8f  %s %s %12.9f %12.9f %12.9f %3d %7.3f %7.3f\n");
  }
  if (modata) modata->printf("%2d  %2d %7.4f %7.4f\n", e.reference, e.NBUSES, e.Vnominal, e.Sbase);
  for (int i = 1; i <= e.NBUSES; ++i) {
    float factor = draw_factor(e, n);
    if (modata) plat::tprintf(" i= %2d Resis Noise =%6.5f p = %8.3f\n", i, factor, e.PBUS[i]);
    e.PBUS[i] *= factor;
    factor = draw_factor(e, n);
    if (modata) plat::tprintf(" i= %2d Resis Noise =%6.5f\n", i, factor);
    e.QBUS[i] *= factor;
    if (modata) modata->printf("%s  %7.4f %7.4f\n", e.busname[i].c_str(), e.PBUS[i], e.QBUS[i]);
  }
}

bool values_within_float_limit(const SnapEdit& e) {
  for (int i = 1; i <= e.NLINES; ++i)
    for (float v : {e.Pin[i], e.Qin[i], e.Pout[i], e.Qout[i]})
      if (!plat::within_float_limit(v)) return false;
  for (int i = 1; i <= e.NBUSES; ++i)
    if (!plat::within_float_limit(e.VBUS[i]) || !fits_in_W(e.PBUS[i]) || !fits_in_W(e.QBUS[i])) return false;
  return true;
}

void noise(SnapEdit& e) {
  plat::discard_input();
  plat::cputs("\r\nDo you want to corrupt the power flow snapshot with noise?");
  plat::cputs("\r\nType Y for yes, N for no, then an enter. ");
  const float level = e.noise;
  std::string why;  // the reason the run is refused
  char c = ' ';
  plat::scan("%c", c);
  plat::cprintf("\r\nSelected the %c option", c);
  if (c == 'y' || c == 'Y') {
    plat::cputs("\r\n Suggest 100X to be on the order of .06 as reasonable noise.");
    plat::cputs("\r\n Input the noise i.e., .03,.04,.05.. : ");
    float x = 0;
    plat::scan("%f", x);
    e.noise = x / 100;
    plat::cprintf("\r\nEntered %5.2f percent noise.", x);
    // A factor of 0 or below would wipe out or turn round a measurement (a bus voltage
    // of 0 kV at the reference bus the estimators refuse).
    if (!(factor(-50, e.noise) > 0 && factor(49, e.noise) > 0))
      why = plat::format("A noise of %g percent gives factors of 0 or below:", x);
  } else if (c == 'n' || c == 'N') {
    e.noise = 0;
  }
  plat::discard_input();
  plat::cputs("\r\nDo you want to eliminate some measurements, or set some");
  plat::cputs("\r\n bad data to demonstrate bad data detection? ");
  plat::cputs("\r\nType E for eliminate, B for bad data, or N to quit, then enter. ");
  std::string word;
  plat::scan("%s", word);
  const char first = word.empty() ? ' ' : word[0];
  plat::cprintf("\r\nSelected the %c option", first);
  if (first == 'b' || first == 'B') plat::cputs("\r\nPick a line flow or injection.");

  // A run that would take a value past the float limit would show and save inf: it is
  // tried on a copy first, silently, and refused whole.
  auto trial = std::make_unique<SnapEdit>(e);
  if (why.empty()) {
    noise_run(*trial, nullptr);
    if (!values_within_float_limit(*trial))
      why = "This noise takes a value beyond the float limit:";
    else if (trial->reference != 0 && kV_written_as_zero(trial->VBUS[trial->reference]))
      why = "This noise takes the reference bus voltage to 0 kV:";
  }
  if (!why.empty()) {
    e.noise = level;
    refuse(why + " nothing changed.");
    return;
  }
  plat::TextFile f;
  bool ok = f.open("modata.sss", plat::TextFile::Replace);
  if (ok) {
    noise_run(e, &f);
    ok = f.close();
  }
  if (!ok) {
    plat::refuse("Cannot open data file.\n");
  }
}

// Line i's record with the snapshot's flows and bus voltages; LINTYPE and a regulated-bus
// marker as read, so that the power flow sees the same network.
void write_line(plat::TextFile& f, const SnapEdit& e, int i, const char* fmt) {
  const LineRecord& r = e.record[i];
  // R, X and Y are held in p.u. in single precision and written back from there.
  const float Rpu = r.R / 100, Xpu = r.X / 100, Ypu = r.Y * 0.5f / 100;
  f.printf(fmt, i, e.Linename[i].c_str(), saved_line_code(r.code, i), e.Pin[i] / kW, e.Qin[i] / kW,
           e.Pout[i] / kW, e.Qout[i] / kW, e.busname[e.MP1[i]].c_str(), e.busname[e.MQ1[i]].c_str(),
           100 * Rpu, 100 * Xpu, 200 * Ypu, r.LINTYPE, e.VBUS[e.MP1[i]], e.VBUS[e.MQ1[i]]);
}

// The end choice: 0 abort, 1 the screen again, 2 save, any other a menu choice next.
int modified_pages(SnapEdit& e) {
  plat::textcolor(plat::LIGHTGREEN);
  plat::textbackground(plat::BLUE);
  plat::clrscr();
  plat::cprintf(
      "\r\n   Modified Snapshot        \r\n "
      "-----------------------------------------------------------------------------\r\n--- OUTPUT -- Line "
      "Flows, "
      "MW, MVAR in and out using %10s as the reference bus. ",
      e.reference == 0 ? "" : e.busname[e.reference].c_str());
  // V in p.u. in double: a Vnominal near 0 would take it past the float range.
  for (int i = 1; i <= e.NBUSES; ++i) {
    plat::cprintf("\r\n Bus %10s V= %7.4f p.u. P,Q in =(%8.3f %8.3f)MW\r\n", e.busname[i].c_str(),
                  double{e.VBUS[i]} / e.Vnominal, e.PBUS[i], e.QBUS[i]);
    for (int k = 1; k <= e.NLINES; ++k) {
      if (e.MP1[k] == i)
        plat::cprintf("\r\n from %s    ( %7.4f    %7.4f ) to %s ( %7.4f  %7.4f)   MW,MVAR\r\n",
                      e.busname[i].c_str(), e.Pin[k] / kW, e.Qin[k] / kW, e.busname[e.MQ1[k]].c_str(),
                      e.Pout[k] / kW, e.Qout[k] / kW);
      if (e.MQ1[k] == i)
        plat::cprintf("\r\n from %s    ( %7.4f    %7.4f ) to %s ( %7.4f  %7.4f)  MW,MVAR\r\n",
                      e.busname[i].c_str(), e.Pout[k] / kW, e.Qout[k] / kW, e.busname[e.MP1[k]].c_str(),
                      e.Pin[k] / kW, e.Qin[k] / kW);
    }
    plat::cputs("-----------------------------------------------------------------------------\r\n");
    plat::cputs("\r\n Hit the enter key to see lines to the next bus:\r\n ");
    plat::getch();
  }
  plat::cputs(kRule);
  plat::cputs("\r\n");
  e.endchoice =
      loadflow::end_choice("\r\n Enter 0 to abort, 1 for a new case, 2 to save results in p_flow.sss: ");
  return e.endchoice;
}

// The injection record that names the reference bus; the one read when none does, so
// that the power-flow programs still find their slack.
int reference_record(const SnapEdit& e) {
  for (int k = 1; k <= e.Ninj; ++k)
    if (e.reference != 0 && record_bus(e, k) == e.reference) return k;
  return e.Nslk;
}

int save_and_end(const SnapEdit& e) {
  plat::save_case_file(kSnapshotFile, [&](plat::TextFile& f) {
    plat::tputs("After trying to open p_flow.sss\n");
    f.printf("%3d %3d\n", e.NLINES, e.Trin);
    for (int i = 1; i <= e.NLINES; ++i)
      write_line(f, e, i,
                 "%3d %s  %3d   %6.3f %6.3f   %6.3f %6.3f  %s %s %6.3f %6.3f %6.3f %3d %7.3f %7.3f\n");
    loadflow::write_base_record(f, {reference_record(e), e.Ninj, e.Vnominal, e.Sbase});
    for (int k = 1; k <= e.Ninj; ++k)
      loadflow::write_injection_record(f, {e.injection[k].bus, record_P(e, k), record_Q(e, k)});
    const loadflow::ResultsSection results{"line", "", 0};
    for (int i = 1; i <= e.NLINES; ++i)
      results.line_end(f, i, e.busname[e.MP1[i]], e.MP1[i], e.MQ1[i], e.Pin[i] / kW, e.Qin[i] / kW);
    for (int i = 1; i <= e.NLINES; ++i)
      results.line_end(f, i, e.busname[e.MQ1[i]], e.MQ1[i], e.MP1[i], e.Pout[i] / kW, e.Qout[i] / kW);
    for (int i = 1; i <= e.NBUSES; ++i)
      f.printf(" %10s %7.4f  %7.4f deg.\r\n", e.busname[i].c_str(), e.PBUS[i], e.QBUS[i]);
  });
  plat::leave_console();
  return 0;
}

// Menu choices until one leads to the modified-snapshot pages (-3, -2, -1) or the save.
loadflow::EditorExit choose(SnapEdit& e, bool show) {
  for (;;) {
    if (show) snapshot_screen(e);
    show = true;
    if (plat::scan("%2d", e.choice) != 1) continue;
    const int choice = e.choice;
    if (choice <= -4 || choice > e.NLINES) plat::exit_program(0);
    if (choice == 0) {
      clearlineat(1, e.row + 2);
      return loadflow::EditorExit::Save;
    }
    if (choice >= 1) {
      if (change_line(e)) read(e);
      continue;
    }
    if (choice == -3) noise(e);
    if (choice == -2) specified_injections(e);
    if (choice == -1) reference_and_bases(e);
    return loadflow::EditorExit::Solve;
  }
}

}  // namespace

}  // namespace estimation

int snapedit_main() {
  using namespace estimation;
  auto e = std::make_unique<SnapEdit>();
  read(*e);
  return loadflow::run_network_program({[&] { return choose(*e, true); }, [&] { return choose(*e, false); },
                                        [] { return true; }, [&] { return modified_pages(*e); },
                                        [&] { return save_and_end(*e); }});
}
