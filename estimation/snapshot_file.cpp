/*
 * Reads the snapshot records in file order and, as separate steps on records already read, checks
 * the bases and numbers the line ends. The caller's FieldReader runs through all of it, so these
 * later steps can still refuse a record by name.
 */
#include "estimation/snapshot_file.h"

namespace estimation {

SnapshotFile read_snapshot_file(plat::FieldReader& in) {
  SnapshotFile f;
  f.header = loadflow::read_case_header(in, kSnapshotCapacity);
  // Liin bounds this loop and Ninj the one below, so each count must be read before its records.
  for (int i = 1; i <= f.header.Liin; ++i) f.lines[i] = loadflow::read_line_record(in, i, kSnapshotCapacity);
  f.base = loadflow::read_base_record(in, kSnapshotCapacity);
  for (int k = 1; k <= f.base.Ninj; ++k)
    f.injections[k] = loadflow::read_injection_record(in, k, kSnapshotCapacity);
  return f;
}

constexpr float kLeastBase = 0.01f;

// The negated comparisons refuse a NaN as well.
void check_bases(plat::FieldReader& in, const loadflow::BaseRecord& b) {
  in.record("base record");
  // The base record carries two decimals: a base that would be saved as 0.00 is refused here
  // rather than by the next start.
  if (!(b.Vnominal >= kLeastBase)) in.fail("Vnominal", "must be at least 0.01 kV");
  if (!(b.Sbase >= kLeastBase)) in.fail("Sbase", "must be at least 0.01 VA");
}

void number_line_ends(plat::FieldReader& in, int i, const LineRecord& r, BusTab<Name15>& busname, int& NBUSES,
                      int& MP1, int& MQ1, const std::function<void(End, int)>& on_new) {
  in.record("line record " + std::to_string(i));
  const loadflow::EndBuses ends = loadflow::number_record_ends(
      in, busname, NBUSES, kSnapshotCapacity, r, [&](loadflow::LineEnd e, int bus) {
        if (on_new) on_new(e == loadflow::LineEnd::From ? FromEnd : ToEnd, bus);
      });
  // Set only after both ends are numbered, so on_new must use its bus argument, not MP1 or MQ1.
  MP1 = ends.from;
  MQ1 = ends.to;
}

}  // namespace estimation
