/*
 * Moves a network case between its text form and the arrays of NetworkCase, all indexed from 1.
 * Reading takes the records in file order (header, lines, base, injections), refuses values that
 * do not fit, and runs the form's own steps at three points. Saving walks the same order and
 * chooses between the values held and, once c.solved is set, per-unit results scaled by BSMW.
 */
#include "loadflow/case_file.h"

#include "loadflow/percent_to_pu.h"
#include "loadflow/vclass.h"
#include "platform/console.h"

namespace loadflow {

namespace {

// The line code a save writes for line i.
int line_code(const NetworkCase& c, int i, LineCode code) {
  // BINTYPE holds two marks per line: 98 in slot i and 99 in slot Liin + i. A record has room for
  // one code, so a line bearing both is written as 99.
  if (code == LineCode::Markers) {
    if (c.BINTYPE[c.Liin + i] == 99) return 99;
    if (c.BINTYPE[i] == 98) return 98;
  }
  return i;
}

}  // namespace

ReadSteps power_flow_reading() {
  return {
      .after_line = [](const std::string& file, NetworkCase&, int,
                       const LineRecord& r) { trace_line_record(file, r.code, r); },
      .after_injections =
          [](const std::string& file, NetworkCase& c) {
            plat::tprintf("from %s injections specified = %d slack bus %10s\n", file.c_str(), c.Ninj,
                          c.Saveslk.c_str());
          },
      .after_reading = [](const std::string& file, NetworkCase& c) { apply_vclass(c, file); },
  };
}

void trace_line_record(const std::string& file, int first, const LineRecord& r) {
  plat::tprintf("from %s %d %s %5.2f  %5.2f  %5.2f  %5.2f %s    %s  %5.4f   %5.4f  %5.4f %5.4f %5.4f\n",
                file.c_str(), first, r.Linename.c_str(), r.Pin, r.Qin, r.Pout, r.Qout, r.frombus.c_str(),
                r.tobus.c_str(), r.R, r.X, r.Y, r.Vfrom, r.Vto);
}

bool buses_fit(const NetworkCase& c) {
  // Numbers the buses in a table of its own, so c stays untouched, and stops at the first line
  // with a bus that finds no room.
  BusTable<CaseName> names;
  int n = 0;
  EndBuses ends;
  for (int i = 1; i <= c.Liin; ++i)
    if (find_or_add_buses(names, n, c.cap.buses, c.frombus[i], c.tobus[i], ends)) return false;
  return true;
}

void readcase(NetworkCase& c, const std::string& text, const CaseForm& form) {
  const char* file = form.file.c_str();
  plat::FieldReader in(text, form.file);
  // The loop below only sets marks, so those of a case read earlier would survive without this.
  c.BINTYPE.fill(0);

  const CaseHeader h = read_case_header(in, c.cap);
  c.Liin = h.Liin;
  c.Trin = h.Trin;
  plat::tprintf("from %s Liin = %d Trin = %d\n", file, c.Liin, c.Trin);

  // These bus numbers serve only to refuse too many buses. The records are kept because their
  // voltages can be checked only once Vnominal, which follows them in the file, is known.
  BusTable<CaseName> seen;
  int nseen = 0;
  LineTable<LineRecord> records;
  for (int i = 1; i <= c.Liin; ++i) {
    const LineRecord r = records[i] = read_line_record(in, i, c.cap);
    // Held in W and var until a solution replaces them, and saved so.
    for (auto [MW, field] : {std::pair{r.Pin, "Pin"}, {r.Qin, "Qin"}, {r.Pout, "Pout"}, {r.Qout, "Qout"}})
      check_in_W(in, MW, field);
    number_record_ends(in, seen, nseen, c.cap, r);
    c.Linename[i] = r.Linename;
    c.frombus[i] = r.frombus;
    c.tobus[i] = r.tobus;
    c.LINTYPE[i] = r.LINTYPE;
    c.Vfrom[i] = r.Vfrom;
    c.Vto[i] = r.Vto;
    c.PinMW[i] = r.Pin;
    c.QinMW[i] = r.Qin;
    c.PoutMW[i] = r.Pout;
    c.QoutMW[i] = r.Qout;
    set_line_percent(c, i, r.R, r.X, r.Y, r.LINTYPE);
    if (form.code == LineCode::Markers) {
      if (r.code == 98) c.BINTYPE[i] = 98;
      if (r.code == 99) c.BINTYPE[c.Liin + i] = 99;
    }
    // Calling an empty std::function throws, so each step is tested first.
    if (form.steps.after_line) form.steps.after_line(form.file, c, i, r);
  }

  const BaseRecord b = read_base_record(in, c.cap);
  // Must precede the voltage check, which divides by Vnominal.
  check_bases(in, b);
  for (int i = 1; i <= c.Liin; ++i) check_end_voltages(in, i, records[i], b.Vnominal);
  c.Nslk = b.Nslk;
  c.Ninj = b.Ninj;
  c.Vnominal = b.Vnominal;
  c.Sbase = b.Sbase;
  plat::tprintf("from %s Nslk = %d\n", file, c.Nslk);

  for (int k = 1; k <= c.Ninj; ++k) {
    const InjectionRecord r = read_injection_record(in, k, c.cap);
    // The solution takes them in W and var.
    check_in_W(in, r.P, "P");
    check_in_W(in, r.Q, "Q");
    c.INJNAME[k] = r.bus;
    c.PINJ[k] = r.P;
    c.QINJ[k] = r.Q;
  }
  // A slack position outside the injection list names no bus; the saved file may hold
  // the slack's bus number there after its record was deleted.
  c.Saveslk = c.Nslk >= 1 && c.Nslk <= c.Ninj ? c.INJNAME[c.Nslk] : CaseName();
  if (form.steps.after_injections) form.steps.after_injections(form.file, c);
  // MW per p.u.: an Sbase of 1e8 VA gives 100.
  c.BSMW = c.Sbase / 1e6f;
  c.solved = false;

  if (form.steps.after_reading) form.steps.after_reading(form.file, c);
}

void savecase(const NetworkCase& c, plat::TextFile& f, const CaseForm& form) {
  write_case_header(f, {c.Liin, c.Trin});
  for (int i = 1; i <= c.Liin; ++i) {
    LineRecord r{i,
                 c.Linename[i],
                 line_code(c, i, form.code),
                 c.PinMW[i],
                 c.QinMW[i],
                 c.PoutMW[i],
                 c.QoutMW[i],
                 c.frombus[i],
                 c.tobus[i],
                 c.R100[i],
                 c.X100[i],
                 c.Y100[i],
                 c.LINTYPE[i],
                 c.Vfrom[i],
                 c.Vto[i]};
    // Only the local record is changed. A flow of 0.5 p.u. with BSMW = 100 is written as 50 MW.
    if (c.solved) {
      // A bus number outside the table gives 0 kV instead of an index out of range.
      auto vmag = [&](int bus) { return bus >= 1 && bus <= c.cap.buses ? c.VMAG[bus] : 0.0f; };
      r.Pin = c.Pin[i] * c.BSMW;
      r.Qin = c.Qin[i] * c.BSMW;
      r.Pout = c.Pout[i] * c.BSMW;
      r.Qout = c.Qout[i] * c.BSMW;
      r.Vfrom = vmag(c.MP1[i]) * c.Vnominal;
      r.Vto = vmag(c.MQ1[i]) * c.Vnominal;
    }
    write_line_record(f, r);
  }
  int slack = c.Nslk;
  // The name overrides the held position: if the slack's record now stands second while Nslk is 3,
  // 2 is written. Without a match Nslk stays.
  if (form.slack == SavedSlack::NamedLikeSlack)
    for (int k = 1; k <= c.Ninj; ++k)
      if (plat::same_name(c.INJNAME[k], c.Saveslk)) slack = k;
  write_base_record(f, {slack, c.Ninj, c.Vnominal, c.Sbase});
  // After a solution the records hold what the solved network injects: the slack's P and
  // Q and a regulated bus's Q are outcomes of the solution, not the values specified.
  for (int k = 1; k <= c.Ninj; ++k) {
    InjectionRecord r{c.INJNAME[k], c.PINJ[k], c.QINJ[k]};
    const int bus = c.solved ? find_bus(c.busname, c.NBUSES, c.INJNAME[k].str()) : 0;
    // Position and name must both match, so of two records named like the slack only one takes the
    // solved slack injection.
    if (c.solved && k == slack && plat::same_name(c.INJNAME[k], c.Saveslk)) {
      r.P = c.PSLACK * c.BSMW;
      r.Q = c.QSLACK * c.BSMW;
    } else if (bus != 0 && c.BUSREG[bus] == 1) {
      // P stays as specified; only Q was left to the solution.
      r.Q = c.QREG[bus] * c.BSMW;
    }
    write_injection_record(f, r);
  }
}

}  // namespace loadflow
