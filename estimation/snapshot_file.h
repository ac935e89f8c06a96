// The records of p_flow.sss as the snapshot programs take them (14-character names, up
// to 52 lines and 21 buses or injection records), and the estimators' bus numbering
// that both the estimators and snapedit apply to them.
#pragma once

#include <functional>
#include <string_view>

#include "estimation/snapshot.h"
#include "loadflow/case_records.h"
#include "platform/files.h"

namespace estimation {

using loadflow::InjectionRecord;
using loadflow::LineRecord;

inline constexpr int kNameLength = static_cast<int>(Name15::max_length);
inline constexpr loadflow::Capacity kSnapshotCapacity{CommonData::MAX_L, CommonData::MAX_B, kMaxInjections,
                                                      kNameLength, kNameLength};

struct SnapshotFile {
  loadflow::CaseHeader header;
  LineTab<LineRecord> lines;
  loadflow::BaseRecord base;  // Nslk: the position of the reference's injection record
  InjTab<InjectionRecord> injections;
};

// Reads header, line records, base record and injection records; a text that does not
// fit the layout or the capacities is refused (plat::FieldReader::fail) naming the file,
// the record and the field. So is what the snapshot programs could not hold or save
// again: a flow or injection beyond the float limit in W, bases outside 0.01..1e30, a
// line end beyond single precision in p.u. `in` stays usable to refuse a record on
// other grounds.
SnapshotFile read_snapshot_file(plat::FieldReader& in);

// The line code a saved record carries: a regulated-bus marker (98, 99) as read, so that
// the power flow still regulates that bus, else the record's new position i.
inline int saved_line_code(int code_read, int i) {
  return code_read == 98 || code_read == 99 ? code_read : i;
}

// Refuses, through `in`, a base record whose Vnominal or Sbase may not stand (the one
// check of every network reader).
using loadflow::check_bases;

// Whether a line record writes this end voltage as 0.000 kV ("%7.3f").
bool kV_written_as_zero(float kV);

// Numbers the buses of the line records that `kept` selects (all when empty), as the
// reading does, and refuses through `in` what would leave the estimators without a
// reference bus: an Nslk that names no injection record, a record Nslk that names no bus,
// or a reference bus whose voltage reading (the kV of the line end that first named it)
// is written as 0.000 kV, the flat start of every bus.
void check_reference_bus(plat::FieldReader& in, const SnapshotFile& f,
                         const std::function<bool(const LineRecord&)>& kept = {});

// The estimators' bus numbering of line record i: each end's name is looked up among
// the buses numbered before this record (letter case aside), and a new one becomes bus
// NBUSES + 1, from end first; on_new(end, bus) runs right after a bus is added. A 22nd
// bus is refused through `in`.
void number_line_ends(plat::FieldReader& in, int i, const LineRecord& r, BusTab<Name15>& busname, int& NBUSES,
                      int& MP1, int& MQ1, const std::function<void(End, int)>& on_new);

// The bus named `name` among busname[1..NBUSES] (letter case aside), 0 when none is.
inline int find_bus(const BusTab<Name15>& busname, int NBUSES, std::string_view name) {
  return loadflow::find_bus(busname, NBUSES, name);
}

}  // namespace estimation
