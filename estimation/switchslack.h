// Moving the reference bus to the last estimation position, and the bus list that
// names the buses in that order.
#pragma once

#include "estimation/snapshot.h"

namespace estimation {

// Brings bus Nslk (a position in the current order, 1..NBUSES) to position NBUSES by
// exchanging it with the bus there, renumbers the line ends through jumbus and traces
// the exchange. stateest moves the bus's data with it and sets V_REF; lineest leaves the
// data where they are and moves the positions in INJBUS instead.
void switchslack(Snapshot& s);

// The data entry j whose bus stands at estimation position p (INJBUS[j] = p); in
// stateest the data move with the bus, so it is p itself.
int data_entry(const Snapshot& s, int p);

// The data entry of the bus that injection record k names (letter case aside), 0 when
// it names none: a record's values are its own bus's, whatever the order of the records.
int record_entry(const Snapshot& s, int k);

// Writes busname.dat: one line "%4d %15s" per bus in estimation order. A file that
// cannot be created ends the program. lineest traces each bus as it writes it.
void write_busname_dat(const Snapshot& s);

}  // namespace estimation
