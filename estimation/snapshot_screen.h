// What the snapshot programs show alike: the Snapshot Data table of measured line flows.
#pragma once

#include "estimation/snapshot.h"

namespace estimation {

inline const char* const kSnapshotFile = "p_flow.sss";
inline const char* const kRule =
    "\r\n -----------------------------------------------------------------------------";

// The measured flows of one snapshot line by line (W and var) with its end buses.
struct SnapshotLines {
  int count;
  const LineTab<Name15>& Linename;
  const LineTab<float>&Pin, &Qin, &Pout, &Qout;
  const LineTab<int>&MP1, &MQ1;
  const BusTab<Name15>& busname;
};

// Yellow on blue, cleared: the heading with the reference bus and one row per line, in
// MW and MVAR, then the rule above the menu. Returns the row counter of the prompts.
int snapshot_table(int reference, const SnapshotLines& lines);

}  // namespace estimation
