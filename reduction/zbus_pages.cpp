/*
 * Runs the keyboard dialogues and result pages on either side of the matrix calculation, and
 * writes the results section of a save. The element dialogue comes first, because it changes what
 * the matrix is built from and notes whether couplings follow. Once Zbus exists, the pages show it
 * column by column, and one of the two variants goes on to the fault step. The variant record
 * chooses the page order, the title and whether couplings are saved. All steps share one ZbusCase,
 * whose flags tell the writer which results were computed in this run.
 */
#include "reduction/zbus_pages.h"

#include <cmath>

#include "loadflow/network_program.h"
#include "platform/console.h"
#include "reduction/calczbus.h"
#include "reduction/findbusses_zbus.h"
#include "reduction/unbalanced.h"
#include "reduction/zbus_case_file.h"

namespace reduction {

namespace {

constexpr const char* kRule = "-----------------------------------------------------------------------------";

// Takes a single key without waiting for Enter; a key other than y or Y means no.
bool yes() {
  const int k = plat::getch();
  return k == 'y' || k == 'Y';
}

// The numbers shown are the ones that the change and delete questions ask for.
void list_shunts(const ZbusCase& c) {
  for (int k = 1; k <= c.Nshunt; ++k)
    plat::cprintf("\r\n%2d     %s (%7.4f %7.4f)\n", k, c.shunt[k].bus.c_str(), c.shunt[k].R, c.shunt[k].X);
}

// Why element k may not become e, or empty: it must have an admittance, and the case
// may name at most kZbusBuses buses with it.
std::string shunt_refusal(const ZbusCase& c, int k, const ShuntElement& e) {
  if (element_without_impedance(e.R, e.X)) return "R = X = 0 gives no admittance: the element is not stored.";
  // The trial is made on a copy, so a refusal leaves c untouched. Replacing an element also drops
  // its old bus name from the count: in a nine-bus case, an element that alone names one bus can
  // move to a new name and the count stays nine.
  ZbusCase with = c;
  // A new element comes with k = Nshunt + 1 and extends the copy; a changed one keeps the count.
  if (k > with.Nshunt) with.Nshunt = k;
  with.shunt[k] = e;
  if (count_buses(with) > kZbusBuses)
    return plat::format("The case would have more than %d buses: the element is not stored.", kZbusBuses);
  return {};
}

// A typed bus name, cut to the case's name length as the case file holds it.
CaseName read_bus_name(const ZbusCase& c, const CaseName& was) {
  std::string typed = was.str();
  plat::scan("%s", typed);
  // The cut to 9 characters comes before the refusal test, so buses are counted by the name that
  // will be stored: GENERATOR1 becomes GENERATOR.
  return CaseName(std::string_view(typed).substr(0, static_cast<std::size_t>(c.cap.injection_name_length)));
}

void refuse_element_number(const ZbusCase& c, int k) {
  plat::cprintf("\r\n Element %d is not in 1..%d: nothing changed.", k, c.Nshunt);
}

// The element is built apart from the case and replaces bus and impedance together once the number
// and values have passed. Since k starts at 0, a number left unset by the scan is refused.
void change_shunt(ZbusCase& c) {
  ShuntElement e;
  int k = 0;
  plat::cputs("\r\nPlease enter the bus name for the shunt impedance change: ");
  e.bus = read_bus_name(c, e.bus);
  plat::cputs("\r\n Please enter the number,followed by the impedance real, imag, then return. ");
  plat::scan("%d %f %f", k, e.R, e.X);
  if (k < 1 || k > c.Nshunt) return refuse_element_number(c, k);
  if (std::string why = shunt_refusal(c, k, e); !why.empty()) {
    plat::cprintf("\r\n %s", why.c_str());
    return;
  }
  c.shunt[k] = e;
}

void delete_shunt(ZbusCase& c) {
  int k = 0;
  plat::cputs("\r\nPlease enter the shunt term number to delete. ");
  plat::scan("%d", k);
  if (k < 1 || k > c.Nshunt) return refuse_element_number(c, k);
  // Later elements move down one place to keep the numbers 1..Nshunt without a gap: deleting 2 of
  // 3 moves element 3 to slot 2. The vacated last slot is cleared before the count drops, while
  // Nshunt still points to it.
  for (int m = k; m < c.Nshunt; ++m) c.shunt[m] = c.shunt[m + 1];
  c.shunt[c.Nshunt] = {};
  --c.Nshunt;
}

void add_shunts(ZbusCase& c) {
  int n = 0;
  plat::cputs("\r\nPlease enter the number of NEW shunt elements to add. ");
  plat::scan("%d", n);
  for (int i = 1; i <= n; ++i) {
    // Must come before shunt_refusal, which writes slot Nshunt + 1 of its copy: with 12 elements
    // held, that would be slot 13 of a table of 12.
    if (c.Nshunt >= kZbusShunts) {
      plat::cprintf("\r\n The case holds %d bus-to-ground elements: no more are added.", kZbusShunts);
      break;
    }
    ShuntElement e;
    plat::cputs("\r\nPlease enter the bus name for shunt impedance: ");
    e.bus = read_bus_name(c, e.bus);
    plat::tprintf("Bus name = %10s\n", e.bus.c_str());
    plat::cputs("\r\n Please enter real (space) imaginary parts in 100p.u. of the shunt impedance: \r\n");
    plat::scan("%f %f", e.R, e.X);
    if (std::string why = shunt_refusal(c, c.Nshunt + 1, e); !why.empty()) {
      plat::cprintf("\r\n %s", why.c_str());
      // A refused element uses up its turn: asking for 3 with one refused adds at most 2.
      continue;
    }
    c.shunt[++c.Nshunt] = e;
  }
  plat::cputs("\r\nSummary of shunt terms. ");
  list_shunts(c);
  plat::cputs("\r\nEnter anything to continue. ");
  plat::getch();
}

void column_page(const ZbusCase& c, const ZbusVariant& v, int col) {
  loadflow::open_result_page();
  plat::cputs(v.page_title(c));
  plat::cprintf(" -----------------------------------------------------------------------------\r\n");
  // The factor sqrt(3) makes this the three-phase current. For example, 100 MVA, 138 kV and a
  // diagonal of 10 percent give 1e4 / (10 x 1.732 x 138), about 4.18 kA. Without a value the
  // heading gives the reason instead of a number.
  const std::optional<float> I = fault_kA(c.Sbase, c.Vnominal, c.Zbus(col, col), std::sqrt(3.0));
  if (I)
    plat::cprintf(" OUTPUT  column of Zbus (100 p.u.) At bus %10s  Short Ckt I= %8.4f KA  \r\n",
                  c.busname[col].c_str(), *I);
  else
    plat::cprintf(" OUTPUT  column of Zbus (100 p.u.) At bus %10s  Short Ckt I: none, %s\r\n",
                  c.busname[col].c_str(),
                  c.Zbus(col, col).is_zero() ? "its Zbus diagonal is 0" : "not a finite number");
  // The entries are taken along row col, which equals the column when Zbus is symmetric.
  for (int j = 1; j <= c.NBUSES; ++j) {
    plat::cprintf("Zbus bus=%2d  j=%2d  ( %7.4f    %7.4f )     %s w/r    %s\r\n", col, j, c.Zbus(col, j).re,
                  c.Zbus(col, j).im, c.busname[col].c_str(), c.busname[j].c_str());
    plat::cprintf("%s\r\n", kRule);
  }
  plat::cprintf("\r\n %s", kRule);
}

std::string fault_title(const ZbusCase& c) {
  return plat::format(
      "\r\n   Bus Impedance Matrix Formulation and Short Circuit Calculations %3.0f kV Base\r\n", c.Vnominal);
}
// The case is not used; the parameter is there to fit the page_title pointer.
std::string mutual_title(const ZbusCase&) {
  return "\r\n   Bus Impedance Matrix Formulation and Short Circuit Calculations        \r\n";
}

}  // namespace

// The static record is built at the first call and lasts until the program ends, so callers may
// keep the reference.
const ZbusVariant& zbusfault_variant() {
  static const ZbusVariant v{"zbusfault", ZbusPages::AllColumnsThenFaults, false, fault_title};
  return v;
}
const ZbusVariant& zbusmutual_variant() {
  static const ZbusVariant v{"zbusmutual", ZbusPages::ChosenColumns, true, mutual_title};
  return v;
}

// Change or delete is offered once per call, then additions, then the coupling question. Buses are
// not numbered here, so the caller has to run findbusses before the matrix is built.
void shunt_dialogue(ZbusCase& c) {
  plat::cprintf("\r\n There are %2d busses with shunt impedance 100(real,imag) to ground:\n", c.Nshunt);
  list_shunts(c);
  plat::cputs("\r\n Enter c to change, or d to delete a shunt term, n to skip : ");
  const int key = plat::getch();
  if (key == 'c' || key == 'C' || key == 'd' || key == 'D') {
    if (key == 'c' || key == 'C')
      change_shunt(c);
    else
      delete_shunt(c);
    plat::cputs("\r\nSummary of shunt terms thus far. ");
    list_shunts(c);
  }
  plat::cputs("\r\n Do you want to enter a new shunt element? (y/n): ");
  if (yes()) add_shunts(c);
  plat::cputs("\r\n Are mutually coupled elements (lines) present ? (y/n) : ");
  if (yes()) {
    // Only the announcement is stored here; the couplings are entered during calczbus, through the
    // Setmutual step handed to it. Answering no leaves the flag as it was.
    c.mutual = true;
    plat::cputs("MUTUAL COUPLING TO BE ENTERED LATER\n");
  }
}

// Needs a matrix that calczbus accepted; zbus_main skips the pages otherwise. Of the results, only
// Refused changes the exit status.
FaultStep zbus_pages(ZbusCase& c, const ZbusVariant& v) {
  if (v.pages == ZbusPages::AllColumnsThenFaults) {
    for (int col = 1; col <= c.NBUSES; ++col) {
      column_page(c, v, col);
      plat::cputs("\r\n Enter anything on the keyboard to see the next column : ");
      plat::getch();
    }
    plat::cputs("\r\n Calculate line-to-ground or line-to-line faults (bolted) ? (y/n): ");
    if (!yes()) return FaultStep::Declined;
    return unbalanced(c);
  }
  // Column 1 is shown without asking. A number outside 1..NBUSES ends the loop just as 0 does: 4
  // in a three-bus case quits.
  for (int col = 1; col >= 1 && col <= c.NBUSES;) {
    column_page(c, v, col);
    plat::cputs("\r\n Enter the next column you desire to see or a 0 to quit : ");
    plat::scan("%d", col);
  }
  return FaultStep::Declined;
}

// A saved file can serve as zero.sss, where read_zero_sequence takes this matrix part and matches
// buses by position and name. A change to the layout or the bus order here must be made there too.
void write_zbus_results(plat::TextFile& f, const ZbusCase& c, const ZbusVariant& v) {
  f.puts("Bus Impedance Matrix\n");
  for (int i = 1; i <= c.NBUSES; ++i) f.printf("   %10s   ", c.busname[i].c_str());
  f.puts("\n");
  for (int i = 1; i <= c.NBUSES; ++i) {
    // Without a matrix from this run, zeros are written in the same layout, so that old values are
    // not saved as results.
    const bool have = c.zbus_computed;
    f.printf("%10s   Isc = %8.3f kA\n", c.busname[i].c_str(), have ? c.Isc[i] : 0.0f);
    for (int j = 1; j <= c.NBUSES; ++j)
      f.printf("(%7.4f  %7.4f) ", have ? c.Zbus(i, j).re : 0.0, have ? c.Zbus(i, j).im : 0.0);
    f.puts("\n");
  }
  if (c.faults)
    for (int i = 1; i <= c.NBUSES; ++i) {
      const FaultCurrents& I = c.fault[i];
      // A bus whose impedances give no finite current has no line.
      if (I.computed)
        f.printf(" %10s  3-phase  I= %8.4f KA,  L-L = %8.4f kA,  L-G = %8.4f kA\n", c.busname[i].c_str(),
                 I.I3, I.ILL, I.ILG);
    }
  // Both conditions matter: zbusfault also asks about couplings but does not save them. Each
  // record takes two lines, the first element with Xm and then the second element, followed by a
  // blank line.
  if (v.saves_couplings && c.mutual) {
    f.puts("\n");
    f.puts("Mutual Couplings\n");
    for (int k = 1; k <= c.Nmutual; ++k) {
      const MutualCouplingRecord& m = c.coupling[k];
      f.printf("   %10s   %10s  %7.5f\n", m.from1.c_str(), m.to1.c_str(), m.Xm);
      f.printf("   %10s   %10s \n", m.from2.c_str(), m.to2.c_str());
      f.puts("\n");
    }
  }
}

}  // namespace reduction
