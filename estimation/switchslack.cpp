/*
 * Puts the reference bus last in the estimation order and renumbers the line ends to match.
 * switchslack builds jumbus as a map from old to new position, then passes MP1 and MQ1 through it.
 * In stateest the bus data travel with the names; otherwise they stay put and data_entry finds
 * them through INJBUS. Nslk is left unchanged, so a second call swaps the buses back.
 */
#include "estimation/switchslack.h"

#include <utility>

#include "estimation/snapshot_file.h"
#include "platform/console.h"
#include "platform/files.h"

namespace estimation {

namespace {

void exchange_bus_data(Snapshot& s, int R, int N) {
  std::swap(s.INJSTAT[R], s.INJSTAT[N]);
  std::swap(s.PBUS[R], s.PBUS[N]);
  std::swap(s.QBUS[R], s.QBUS[N]);
  std::swap(s.VBUS[R], s.VBUS[N]);
  for (Quantity q : {MeasP, MeasI, MeasQ, MeasV})
    std::swap(s.MSTAT[bus_status(R, q)], s.MSTAT[bus_status(N, q)]);
}

}  // namespace

int data_entry(const Snapshot& s, int p) {
  if (s.variant == Variant::stateest) return p;
  for (int j = 1; j <= s.NBUSES; ++j)
    if (s.INJBUS[j] == p) return j;
  // With no match in INJBUS, the position itself serves as the entry.
  return p;
}

int record_entry(const Snapshot& s, int k) {
  const int j = find_bus(s.busname, s.NBUSES, s.INJNAME[k].str());
  return j == 0 ? 0 : data_entry(s, j);
}

void switchslack(Snapshot& s) {
  const int R = s.Nslk, N = s.NBUSES;
  for (int j = 1; j <= N; ++j) s.jumbus[j] = j;
  // When this is skipped, jumbus stays the identity and the renumbering below changes nothing.
  if (R != N && BusTab<int>::in_range(R) && R <= N) {
    // The entries that hold the two buses' data, found before the names move.
    const int dataR = data_entry(s, R), dataN = data_entry(s, N);
    std::swap(s.busname[R], s.busname[N]);
    std::swap(s.jumbus[R], s.jumbus[N]);
    if (s.variant == Variant::stateest) {
      exchange_bus_data(s, R, N);
      // Read after the exchange, when entry N holds the reference bus's voltage.
      s.V_REF = s.VBUS[N];
    } else {
      plat::tprintf("switch slack to  %3d location\n", N);
      // The data stay; their positions are exchanged (the injection status belongs to
      // the data entry and stays with it).
      std::swap(s.INJBUS[dataR], s.INJBUS[dataN]);
    }
  }
  plat::tputs(" jumbus -b \n");
  for (int j = 1; j <= N; ++j) plat::tprintf(" %3d", s.jumbus[j]);
  plat::tputs(" jumbus -b \n");
  for (int i = 1; i <= s.NLINES; ++i) {
    s.MP1[i] = s.jumbus[s.MP1[i]];
    s.MQ1[i] = s.jumbus[s.MQ1[i]];
  }
  for (int i = 1; i <= s.NLINES; ++i) plat::tprintf("MP1,MQ1 = %2d  %2d\n", s.MP1[i], s.MQ1[i]);
  if (s.variant == Variant::stateest) {
    write_busname_dat(s);
    for (int j = 1; j <= N; ++j)
      plat::tprintf(" Bus %3d = %s P,Q = %7.5f %7.5f Loc = %3d\n", j, s.busname[j].c_str(),
                    s.PBUS[j] / s.Sbase, s.QBUS[j] / s.Sbase, s.INJBUS[j]);
  }
}

void write_busname_dat(const Snapshot& s) {
  plat::TextFile f;
  bool ok = f.open("busname.dat", plat::TextFile::Replace);
  if (ok) {
    for (int j = 1; j <= s.NBUSES; ++j) {
      if (s.variant == Variant::lineest)
        plat::tprintf("j= %3d saved bus = %s V= %7.4f\n", j, s.busname[j].c_str(), s.VBUS[data_entry(s, j)]);
      f.printf("%4d %15s\n", j, s.busname[j].c_str());
    }
    ok = f.close();
  }
  // Reached by a failed close as well as a failed open.
  if (!ok) {
    plat::refuse("Cannot open busname file.\n");
  }
}

}  // namespace estimation
