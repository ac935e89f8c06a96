// Network preparation of calcflow: per-unit injections, bus kinds, the merging of the
// two end buses of every jumper, the numbering of the merged buses (slack last, in the
// regulated variant the regulated buses just below it) and the bus admittance matrix.
//
// Every element adds the two-port of its record (loadflow/two_port.h) between the merged
// buses of its own from and to bus, so a tap or a shift acts at the record's from bus
// whatever numbers the buses get, and parallel elements add. The engine stores GM = -G
// and BM = -B, YSH[i][k], the shunt susceptance at end i of the elements i-k (for the
// traces), and GSH[i], the conductance the two-ports put between bus i and ground.
#include <cmath>

#include "loadflow/calcflow_internal.h"
#include "loadflow/two_port.h"
#include "platform/console.h"

namespace loadflow {
namespace {

void input_dumps(FlowEngine& E) {
  NetworkCase& c = E.c;
  if (E.level(10)) {
    E.file("\n Nslk = %2d\n", c.Nslk);
    E.file("\n Buses into power flow = %2d", E.NBIN);
    E.file("\n Lines into power flow = %2d", E.NLIN);
    E.file("\n real power array a     ");
    for (int i = 1; i <= E.NBIN; ++i) E.file("%10.4f", c.PBUS[i] / 1000000.0);
    E.file("\n reactive power array qq");
    for (int i = 1; i <= E.NBIN; ++i) E.file("%10.4f", c.QBUS[i] / 1000000.0);
    E.file("\n b \n");
    for (int L = 1; L <= E.NLIN; ++L) E.file("%10.5f", c.Rpu[L]);
    E.file("\n G \n");
    // A line without resistance has no finite 1/R; the dump shows 0 for it.
    for (int L = 1; L <= E.NLIN; ++L) E.file("%10.5f", c.Rpu[L] == 0.0f ? 0.0 : 1.0 / c.Rpu[L]);
    E.file("\n c \n");
    for (int L = 1; L <= E.NLIN; ++L) E.file("%10.4f", c.Xpu[L]);
    E.file(" line charge\n d \n");
    for (int L = 1; L <= E.NLIN; ++L) E.file("%10.4f", c.Ypu[L]);
    E.file("\n ee Connections  \n");
    for (int L = 1; L <= E.NLIN; ++L) E.file("%2d ", c.MP1[L]);
    E.file("\n ff Connections  \n");
    for (int L = 1; L <= E.NLIN; ++L) E.file("%2d ", c.MQ1[L]);
  }
  if (E.level(0)) {
    plat::tprintf("\n Buses into power flow = %2d Source = %10.0f", E.NBIN, c.Vslack);
    plat::tprintf("\n Lines into power flow = %2d", E.NLIN);
    plat::tprintf("\n real power array a     ");
    for (int i = 1; i <= E.NBIN; ++i) plat::tprintf("%10.4f", c.PBUS[i] / 1000000.0);
    plat::tprintf("\n reactive power array qq");
    for (int i = 1; i <= E.NBIN; ++i) plat::tprintf("%10.4f", c.QBUS[i] / 1000000.0);
    plat::tprintf("\n b \n");
    for (int L = 1; L <= E.NLIN; ++L) plat::tprintf("%10.5f", c.Rpu[L]);
    plat::tprintf("\n c \n");
    for (int L = 1; L <= E.NLIN; ++L) plat::tprintf("%10.4f", c.Xpu[L]);
    plat::tprintf("\n line charge \n");
    for (int L = 1; L <= E.NLIN; ++L) plat::tprintf("%10.4f", c.Ypu[L]);
    plat::tprintf("\n ee Connections  \n");
    for (int L = 1; L <= E.NLIN; ++L) plat::tprintf("%2d ", c.MP1[L]);
    plat::tprintf("\n ff Connections  \n");
    for (int L = 1; L <= E.NLIN; ++L) plat::tprintf("%2d ", c.MQ1[L]);
    plat::tprintf("\n");
  }
}

void line_kinds(FlowEngine& E) {
  NetworkCase& c = E.c;
  for (int L = 1; L <= E.NLIN; ++L) {
    E.LOF[L] = c.MP1[L];
    E.LOT[L] = c.MQ1[L];
    E.kind[L] = (c.Rpu[L] == 0.0f && c.Xpu[L] == 0.0f) ? 3 : c.LINTYPE[L];
  }
  if (E.level(10)) {
    E.file("\n LOF Connections  \n");
    for (int L = 1; L <= E.NLIN; ++L) E.file("%2d ", E.LOF[L]);
    E.file("\n LOT Connections  \n");
    for (int L = 1; L <= E.NLIN; ++L) E.file("%2d ", E.LOT[L]);
    E.file("\n LINTYPE  \n");
    for (int L = 1; L <= E.NLIN; ++L) E.file("%2d ", E.kind[L]);
  }
}

// Kinds and specified voltages of the input buses; the slack overrides a marker.
void bus_kinds(FlowEngine& E) {
  NetworkCase& c = E.c;
  const bool slack_is_bus = E.Nslk <= E.NBIN;
  if (E.regulated()) {
    E.NREG = 0;
    for (int i = 1; i <= E.NBIN; ++i) {
      int kind = 1;
      float v = c.V_REF;
      for (int L = 1; L <= E.NLIN; ++L) {
        if (c.MP1[L] == i && c.tcomp[L] > 0.0f) kind = 3, v = c.tcomp[L];
        if (c.MQ1[L] == i && c.tcomp[E.NLIN + L] > 0.0f) kind = 3, v = c.tcomp[E.NLIN + L];
      }
      if (kind == 3) {
        E.NREG += 1;
        plat::tprintf("Bus %2d regulated at V= %7.5f\n", i, v);
      }
      E.BINTYPE[i] = kind;
      E.BVIN[i] = v;
      plat::tprintf("BINTYPE = %2d BVIN = %7.5f\n", kind, v);
    }
    if (!slack_is_bus || E.BINTYPE[E.Nslk] != 3) E.NREG += 1;
  } else {
    for (int i = 1; i <= E.NBIN; ++i) E.BINTYPE[i] = 1, E.BVIN[i] = c.V_REF;
  }
  // A slack number beyond the buses is refused after merging, with its own message.
  if (slack_is_bus) E.BINTYPE[E.Nslk] = 2, E.BVIN[E.Nslk] = c.V_REF;
  if (E.traits.slack_line_on_stdout) {
    if (E.level(0))
      plat::tprintf("\n Slack bus = %2d V=%10.3f Reg busses = %2d", E.Nslk,
                    slack_is_bus ? E.BVIN[E.Nslk] : c.V_REF, E.NREG);
  } else if (E.level(10)) {
    E.file("\n Slack bus = %10.3f", E.BVIN[E.NBIN]);
  }
}

void print_jumbus_stdout(const FlowEngine& E) {
  for (int i = 1; i <= E.NBIN; ++i) plat::tprintf(" %3d", E.jumbus[i]);
}
void print_jumbus_file(FlowEngine& E) {
  for (int i = 1; i <= E.NBIN; ++i) E.file(" %3d", E.jumbus[i]);
}

// Numbers the buses line by line, merging the two ends of each jumper. Returns the
// number of distinct merged buses.
int merge_and_number(FlowEngine& E) {
  NetworkCase& c = E.c;
  for (int i = 0; i <= FlowEngine::kJumbus; ++i) E.jumbus[i] = 0;
  int count = 0, k = 0;
  if (E.level(10)) {
    E.file(" Transmission Lines \n");
    E.file(" No.       R           X           Y \n");
  }
  for (int L = 1; L <= E.NLIN; ++L) {
    const int from = E.LOF[L], to = E.LOT[L];
    const int jf = E.jumbus[from], jt = E.jumbus[to];
    if (E.kind[L] != 3) {
      ++k;
      E.TNJ[k] = E.kind[L];
      E.RNJ[k] = c.Rpu[L];
      E.XNJ[k] = c.Xpu[L] == 0.0f ? kZeroReactance : c.Xpu[L];
      E.YNJ[k] = c.Ypu[L];
      E.entry_of_line[L] = k;
      if (E.level(10))
        E.file(" %2d %12.6f %12.6f %12.6f %2d %2d\n", k, E.RNJ[k], E.XNJ[k], E.YNJ[k], from, to);
      if (jf == 0 && jt != 0) {
        E.jumbus[from] = ++count;
      } else if (jt == 0 && jf != 0) {
        E.jumbus[to] = ++count;
      } else if (jf == 0 && jt == 0) {
        E.jumbus[from] = ++count;
        // A line from a bus to itself must not leave a number unused.
        if (to != from) E.jumbus[to] = ++count;
      }
    } else {
      E.entry_of_line[L] = 0;
      if (jf == 0 && jt == 0) {
        E.jumbus[from] = E.jumbus[to] = ++count;
      } else if (jf == 0) {
        E.jumbus[from] = jt;
      } else if (jt == 0) {
        E.jumbus[to] = jf;
      } else if (jf != jt) {
        const int lo = std::min(jf, jt), hi = std::max(jf, jt);
        for (int i = 1; i <= E.NBIN; ++i) {
          if (E.jumbus[i] == jf || E.jumbus[i] == jt)
            E.jumbus[i] = lo;
          else if (E.jumbus[i] > hi)
            E.jumbus[i] -= 1;
        }
        count -= 1;
      }
    }
    if (E.level(1)) {
      plat::tprintf("L, LNF[L],LNT[L] %3d %3d %3d \n", L, from, to);
      plat::tprintf("  jumbus in L, LNF,LNT %3d %3d \n", E.jumbus[from], E.jumbus[to]);
      plat::tprintf("\n");
      print_jumbus_stdout(E);
      plat::tprintf("\n");
    }
  }
  if (E.level(10)) {
    E.file("\n  jumbus -a \n");
    print_jumbus_file(E);
    E.file("\n");
  }
  return count;
}

void exchange_numbers(FlowEngine& E, int a, int b) {
  for (int i = 1; i <= E.NBIN; ++i) {
    if (E.jumbus[i] == a)
      E.jumbus[i] = b;
    else if (E.jumbus[i] == b)
      E.jumbus[i] = a;
  }
}

// The kind of a merged bus is that of its last input bus, as the merged bus data take it.
int merged_kind(const FlowEngine& E, int m) {
  int kind = 1;
  for (int i = 1; i <= E.NBIN; ++i)
    if (E.jumbus[i] == m) kind = E.BINTYPE[i];
  return kind;
}

// Regulated merged buses get NumBuses-1, NumBuses-2, ... in the order of their input
// numbers, load buses 1, 2, ...; the slack keeps NumBuses.
void regulated_before_slack(FlowEngine& E) {
  const int n = E.NumBuses;
  FlowEngine::PerBus<int> newnum;  // per merged bus, 0 while not renumbered
  int regulated = 0;
  for (int m = 1; m < n; ++m)
    if (merged_kind(E, m) == 3) ++regulated;
  // With jumpers, buses of several kinds may share one merged bus; NREG counts merged buses.
  E.NREG = regulated + 1;
  if (E.NREG <= 1) return;
  FlowEngine::PerBus<int> CJUMP;
  auto dump = [&] {
    if (!E.level(10)) return;
    plat::tprintf("\n c-jump \n");
    for (int i = 1; i <= E.NBIN; ++i) plat::tprintf(" %3d", CJUMP[i]);
    plat::tprintf("\n");
  };
  newnum[n] = n;
  int next = n;
  for (int i = 1; i <= E.NBIN; ++i) {
    const int m = E.jumbus[i];
    if (newnum[m] == 0 && merged_kind(E, m) == 3) newnum[m] = --next;
  }
  for (int i = 1; i <= E.NBIN; ++i) CJUMP[i] = newnum[E.jumbus[i]];
  dump();
  next = 0;
  for (int i = 1; i <= E.NBIN; ++i) {
    const int m = E.jumbus[i];
    if (newnum[m] == 0) newnum[m] = ++next;
  }
  for (int i = 1; i <= E.NBIN; ++i) CJUMP[i] = newnum[E.jumbus[i]];
  dump();
  for (int i = 1; i <= E.NBIN; ++i) E.jumbus[i] = CJUMP[i];
}

void non_jumper_list(FlowEngine& E) {
  int k = 0;
  for (int L = 1; L <= E.NLIN; ++L) {
    if (E.kind[L] >= 3) continue;
    ++k;
    E.NLOF[k] = E.jumbus[E.LOF[L]];
    E.NLOT[k] = E.jumbus[E.LOT[L]];
  }
  E.NumLines = k;
  if (E.level(0)) {
    plat::tprintf("\n  Network unique buses = %3d ", E.NumBuses);
    plat::tprintf("\n  Network non-jumper lines = %3d\n", E.NumLines);
  }
}

void merged_bus_data(FlowEngine& E) {
  const int n = E.NumBuses;
  for (int m = 1; m <= n; ++m) E.PMRG[m] = E.QMRG[m] = E.SHMRG[m] = 0.0f;
  for (int m = 1; m <= n; ++m)
    for (int i = 1; i <= E.NBIN; ++i) {
      if (E.jumbus[i] != m) continue;
      E.PMRG[m] += E.PBUSPU[i];
      E.QMRG[m] += E.QBUSPU[i];
      E.SHMRG[m] += E.c.bussh[i];
      E.VMRG[m] = E.BVIN[i];
      E.KMRG[m] = E.BINTYPE[i];
      if (E.traits.blank_line_per_merged_bus) E.file("\n");
      if (E.traits.injection_lines) E.file("I,J,K %2d %2d %2d P[K]= %10.3f\n", m, i, m, E.PBUSPU[m]);
    }
  E.KMRG[n] = 2;
  if (E.level(10)) {
    E.file("\n  Injections \n");
    for (int m = 1; m <= n; ++m) E.file(" %10.3f", E.PMRG[m]);
    E.file("\nQ \n");
    for (int m = 1; m <= n; ++m) E.file(" %10.3f", E.QMRG[m]);
    E.file("\n Shunt terms\n");
    for (int m = 1; m <= n; ++m) E.file(" %10.3f", E.SHMRG[m]);
    E.file("\n  New LOF numbers \n");
    for (int k = 1; k <= E.NumLines; ++k) E.file(" %3d", E.NLOF[k]);
    E.file("\n  New LOT numbers \n");
    for (int k = 1; k <= E.NumLines; ++k) E.file(" %3d", E.NLOT[k]);
    E.file("\n 1,NumBuses = %2d, NBIN = %2d   NumLines = %2d \n", n, E.NBIN, E.NumLines);
  }
}

void admittance_matrix(FlowEngine& E) {
  for (int i = 1; i <= std::max(E.NBIN, E.NumBuses); ++i) {
    for (int k = 1; k <= std::max(E.NBIN, E.NumBuses); ++k) {
      E.GM[i][k] = E.BM[i][k] = E.YSH[i][k] = 0.0f;
      E.CONN[i][k] = 0;
    }
    E.THETA[i] = 0.0f;
  }
  for (int i = 1; i <= E.NumBuses; ++i) {
    if (E.level(10)) plat::tprintf(" bussh i = %2d %7.4f\n", i, E.SHMRG[i]);
    E.BM[i][i] = E.SHMRG[i];
  }
  for (int i = 1; i <= E.NumBuses; ++i) E.GSH[i] = 0.0;
  for (int k = 1; k <= E.NumLines; ++k) {
    const int f = E.NLOF[k], t = E.NLOT[k];
    const double R = E.RNJ[k], X = E.XNJ[k], C = E.YNJ[k];
    if (E.level(E.traits.resis_react_level)) plat::tprintf(" RESIS,REACT = %7.3f %7.5f \n", R, X);
    if (E.level(0)) plat::tprintf(" R,X,C = %7.3f %7.5f %7.3f\n", R, X, C);
    E.CONN[f][t] = t;
    E.CONN[t][f] = f;
    E.CONN[f][f] = f;
    E.CONN[t][t] = t;
    const TwoPort Y = element_two_port(E, k);
    // GM -= G term, BM -= B term.
    auto add = [&](int i, int j, plat::Complex y) {
      E.GM[i][j] = static_cast<float>(E.GM[i][j] - y.re);
      E.BM[i][j] = static_cast<float>(E.BM[i][j] - y.im);
    };
    add(f, t, Y.ft), add(t, f, Y.tf);
    add(f, f, Y.ff), add(t, t, Y.tt);
    E.YSH[f][t] = static_cast<float>(E.YSH[f][t] + Y.shunt_at_from().im);
    E.YSH[t][f] = static_cast<float>(E.YSH[t][f] + Y.shunt_at_to().im);
    E.GSH[f] += Y.shunt_at_from().re;
    E.GSH[t] += Y.shunt_at_to().re;
  }
  if (E.traits.gm_on_stdout && E.level(10)) {
    plat::tprintf("GM\n");
    for (int i = 1; i <= E.NumBuses; ++i) {
      for (int k = 1; k <= E.NumBuses; ++k) plat::tprintf("IJ=%d%d    %8.3f", i, k, E.GM[i][k]);
      plat::tprintf("\n");
    }
  }
}

}  // namespace

bool prepare_network(FlowEngine& E) {
  NetworkCase& c = E.c;
  E.NBIN = c.NBUSES;
  E.NLIN = c.NLINES;
  E.Nslk = c.Nslk;
  input_dumps(E);
  for (int i = 1; i <= E.NBIN; ++i) {
    E.PBUSPU[i] = c.PBUS[i] / c.Sbase;
    E.QBUSPU[i] = c.QBUS[i] / c.Sbase;
    if (E.traits.injection_lines) E.file("I= %3d P,Q %7.3f %7.3f\n", i, E.PBUSPU[i], E.QBUSPU[i]);
  }
  line_kinds(E);
  bus_kinds(E);
  E.NumBuses = merge_and_number(E);

  if (E.Nslk > E.NumBuses) {
    plat::tprintf("ERROR--Selection of slack bus is too high number due to jumpers.\n");
    E.file("ERROR--Selection of slack bus no. too high due to jumpers.\n");
    return false;
  }
  // The slack is the input bus that bus numbering named; its merged bus goes last.
  E.SLKORIG = E.Nslk;
  const int slack_merged = E.jumbus[E.Nslk];
  if (slack_merged != E.NumBuses) {
    if (E.level(10)) E.file("switch slack jumbus[NBIN] = %3d\n", E.NumBuses);
    exchange_numbers(E, slack_merged, E.NumBuses);
  }
  if (E.level(10)) {
    if (E.traits.jumbus_on_stdout) {
      plat::tprintf("\n jumbus -b \n");
      print_jumbus_stdout(E);
      plat::tprintf("\n");
    } else {
      E.file(" jumbus -b \n");
      print_jumbus_file(E);
    }
  }
  if (E.regulated()) regulated_before_slack(E);
  non_jumper_list(E);
  merged_bus_data(E);
  admittance_matrix(E);
  return true;
}

}  // namespace loadflow
