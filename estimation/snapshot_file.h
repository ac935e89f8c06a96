// The records of p_flow.sss as the snapshot programs take them (14-character names, up
// to 52 lines and 21 buses or injection records), and the estimators' bus numbering
// that both the estimators and snapedit apply to them.
#pragma once

#include <functional>
#include <string>

#include "estimation/snapshot.h"
#include "platform/files.h"

namespace estimation {

// One line record, its 15 fields as they stand in the file.
struct RawLine {
  int number = 0;
  Name15 Linename;
  int code = 0;
  float Pin = 0, Qin = 0, Pout = 0, Qout = 0;  // MW, MVAR
  Name15 frombus, tobus;
  float R = 0, X = 0, Y = 0;  // percent; Y: charging, tap or shift angle by LINTYPE
  int LINTYPE = 1;
  float Vfrom = 0, Vto = 0;  // kV
};
struct RawInjection {
  Name15 bus;
  float P = 0, Q = 0;  // MW, MVAR
};

struct SnapshotFile {
  int Liin = 0, Trin = 0;
  LineTab<RawLine> lines;
  int Nslk = 0, Ninj = 0;  // Nslk: the position of the reference's injection record
  float Vnominal = 0, Sbase = 0;
  InjTab<RawInjection> injections;
};

// Reads header, line records, base record and injection records; a text that does not
// fit the layout or the capacities is refused (plat::FileFormatError) naming the file,
// the record and the field. `in` stays usable to refuse a record on other grounds.
SnapshotFile read_snapshot_file(plat::FieldReader& in);

// The estimators' bus numbering of line record i: each end's name is looked up among
// the buses numbered before this record (letter case aside), and a new one becomes bus
// NBUSES + 1, from end first; on_new(end, bus) runs right after a bus is added. A 22nd
// bus is refused through `in`.
void number_line_ends(plat::FieldReader& in, int i, const RawLine& r, BusTab<Name15>& busname, int& NBUSES,
                      int& MP1, int& MQ1, const std::function<void(End, int)>& on_new);

// The bus named `name` among busname[1..NBUSES] (letter case aside), 0 when none is.
int find_bus(const BusTab<Name15>& busname, int NBUSES, std::string_view name);

}  // namespace estimation
