/*
 * Turns the text behind a FieldReader into a SnapshotFile and applies the checks that need more
 * than one record. Reading comes first; the reference check then works on the finished
 * SnapshotFile, so it can be repeated with other lines left out. Both the check and its callers
 * number buses through number_line_ends, which keeps their bus numbers in step.
 */
#include "estimation/snapshot_file.h"

#include <cstdlib>

namespace estimation {

SnapshotFile read_snapshot_file(plat::FieldReader& in) {
  SnapshotFile f;
  f.header = loadflow::read_case_header(in, kSnapshotCapacity);
  for (int i = 1; i <= f.header.Liin; ++i) f.lines[i] = loadflow::read_line_record(in, i, kSnapshotCapacity);
  f.base = loadflow::read_base_record(in, kSnapshotCapacity);
  for (int k = 1; k <= f.base.Ninj; ++k)
    f.injections[k] = loadflow::read_injection_record(in, k, kSnapshotCapacity);
  // Flows and injections are held in W and var.
  for (int i = 1; i <= f.header.Liin; ++i) {
    const LineRecord& r = f.lines[i];
    // All records have been consumed by now, so the record is named again for a refusal to point
    // at the right one.
    in.record("line record " + std::to_string(i));
    for (auto [MW, field] : {std::pair{r.Pin, "Pin"}, {r.Qin, "Qin"}, {r.Pout, "Pout"}, {r.Qout, "Qout"}})
      loadflow::check_in_W(in, MW, field);
  }
  for (int k = 1; k <= f.base.Ninj; ++k) {
    in.record("injection record " + std::to_string(k));
    loadflow::check_in_W(in, f.injections[k].P, "P");
    loadflow::check_in_W(in, f.injections[k].Q, "Q");
  }
  // The bases come before the end voltages, whose check takes Vnominal.
  check_bases(in, f.base);
  for (int i = 1; i <= f.header.Liin; ++i) loadflow::check_end_voltages(in, i, f.lines[i], f.base.Vnominal);
  return f;
}

bool kV_written_as_zero(float kV) {
  // Testing the printed text catches small nonzero values: 0.0004 prints as 0.000 and counts as
  // zero, 0.0006 prints as 0.001 and does not; -0.0002 gives -0.0, which also equals 0.
  return std::strtod(plat::format("%7.3f", kV).c_str(), nullptr) == 0.0;
}

void check_reference_bus(plat::FieldReader& in, const SnapshotFile& f,
                         const std::function<bool(const LineRecord&)>& kept) {
  BusTab<Name15> names;
  BusTab<int> first_record;  // the record whose end gave the bus its voltage reading
  BusTab<End> first_end;
  int n = 0, from = 0, to = 0;
  for (int i = 1; i <= f.header.Liin; ++i)
    if (!kept || kept(f.lines[i]))
      number_line_ends(in, i, f.lines[i], names, n, from, to, [&](End e, int b) {
        first_record[b] = i;
        first_end[b] = e;
      });
  in.record("base record");
  const int k = f.base.Nslk;
  // Must precede the lookup below, which uses k as an index.
  if (k < 1 || k > f.base.Ninj) in.fail("Nslk", "no injection record " + std::to_string(k));
  const std::string name = f.injections[k].bus.str();
  const int ref = find_bus(names, n, name);
  if (ref == 0)
    in.fail("Nslk",
            "injection record " + std::to_string(k) + " (" + name + ") names no bus of the line records");
  // A bus found in names was added through the callback, so its first_record entry is set.
  const LineRecord& r = f.lines[first_record[ref]];
  if (!kV_written_as_zero(first_end[ref] == FromEnd ? r.Vfrom : r.Vto)) return;
  in.record("line record " + std::to_string(first_record[ref]));
  in.fail(first_end[ref] == FromEnd ? "Vfrom" : "Vto",
          "0 kV at the reference bus " + names[ref].str() + ": no reference voltage");
}

void number_line_ends(plat::FieldReader& in, int i, const LineRecord& r, BusTab<Name15>& busname, int& NBUSES,
                      int& MP1, int& MQ1, const std::function<void(End, int)>& on_new) {
  in.record("line record " + std::to_string(i));
  const loadflow::EndBuses ends = loadflow::number_record_ends(
      in, busname, NBUSES, kSnapshotCapacity, r, [&](loadflow::LineEnd e, int bus) {
        if (on_new) on_new(e == loadflow::LineEnd::From ? FromEnd : ToEnd, bus);
      });
  // Assigned only after on_new has run, so a callback must use its bus argument, not MP1 or MQ1.
  MP1 = ends.from;
  MQ1 = ends.to;
}

}  // namespace estimation
