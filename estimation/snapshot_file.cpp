#include "estimation/snapshot_file.h"

#include <string>

namespace estimation {

namespace {

std::string numbered(const char* what, int i) {
  return std::string(what) + " " + std::to_string(i);
}

}  // namespace

SnapshotFile read_snapshot_file(plat::FieldReader& in) {
  SnapshotFile f;
  in.record("case header");
  f.Liin = in.integer_in("Liin", 0, CommonData::MAX_L);
  f.Trin = in.integer("Trin");
  for (int i = 1; i <= f.Liin; ++i) {
    in.record(numbered("line record", i));
    RawLine& r = f.lines[i];
    r.number = in.integer("line number");
    in.name(r.Linename, "Linename");
    r.code = in.integer("line code");
    r.Pin = in.real("Pin");
    r.Qin = in.real("Qin");
    r.Pout = in.real("Pout");
    r.Qout = in.real("Qout");
    in.name(r.frombus, "frombus");
    in.name(r.tobus, "tobus");
    r.R = in.real("R");
    r.X = in.real("X");
    r.Y = in.real("Y");
    r.LINTYPE = in.integer_in("LINTYPE", 0, 2);
    r.Vfrom = in.real("Vfrom");
    r.Vto = in.real("Vto");
  }
  in.record("base record");
  f.Nslk = in.integer("Nslk");
  f.Ninj = in.integer_in("Ninj", 0, kMaxInjections);
  f.Vnominal = in.real("Vnominal");
  f.Sbase = in.real("Sbase");
  for (int k = 1; k <= f.Ninj; ++k) {
    in.record(numbered("injection record", k));
    in.name(f.injections[k].bus, "bus name");
    f.injections[k].P = in.real("P");
    f.injections[k].Q = in.real("Q");
  }
  return f;
}

int find_bus(const BusTab<Name15>& busname, int NBUSES, std::string_view name) {
  for (int j = 1; j <= NBUSES; ++j)
    if (plat::same_name(busname[j], name)) return j;
  return 0;
}

void number_line_ends(plat::FieldReader& in, int i, const RawLine& r, BusTab<Name15>& busname, int& NBUSES,
                      int& MP1, int& MQ1, const std::function<void(End, int)>& on_new) {
  // Both ends are looked up among the buses of the earlier records before either is
  // added.
  const int before = NBUSES;
  MP1 = find_bus(busname, before, r.frombus.str());
  MQ1 = find_bus(busname, before, r.tobus.str());
  auto add = [&](End e, const Name15& name, int& bus) {
    if (bus != 0) return;
    if (NBUSES >= CommonData::MAX_B) {
      in.record(numbered("line record", i));
      in.fail(e == FromEnd ? "frombus" : "tobus", "\"" + name.str() + "\" would be bus " +
                                                      std::to_string(NBUSES + 1) + ", beyond " +
                                                      std::to_string(CommonData::MAX_B));
    }
    bus = ++NBUSES;
    busname[bus] = name;
    if (on_new) on_new(e, bus);
  };
  add(FromEnd, r.frombus, MP1);
  add(ToEnd, r.tobus, MQ1);
}

}  // namespace estimation
