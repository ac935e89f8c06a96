// The measurement snapshot of the state estimators: a solved power-flow case read as
// measured line flows, line-end voltages and bus injections, with the line parameters
// as the estimator's network model. Tables are used from index 1.
//
// Units inside: flows and injections in W and var, currents in A, voltages in p.u. of
// Vnominal, impedances in p.u. on Sbase.
#pragma once

#include <string>

#include "loadflow/common_data.h"
#include "platform/table.h"

namespace estimation {

using loadflow::CommonData;

// The two estimators differ in how they read a record, switch the reference bus and
// exclude measurements; everything else is shared.
enum class Variant {
  stateest,  // lines and transformers, voltage measurements
  lineest,   // every record a line, no voltage measurements
};

inline constexpr int kMaxInjections = 21;                                 // injection records
inline constexpr int kStatusEntries = CommonData::MAX_MEAS - 1;           // MSTAT 1..500
inline constexpr int kBusStatus = CommonData::NST_B * CommonData::MAX_B;  // 84

template <typename T>
using LineTab = plat::Table<T, CommonData::MAX_L>;
template <typename T>
using BusTab = plat::Table<T, CommonData::MAX_B>;
template <typename T>
using InjTab = plat::Table<T, kMaxInjections>;

// MSTAT: one status per possible measurement; > 0 takes part, -3 is excluded.
inline constexpr int kAvailable = 1;
inline constexpr int kExcluded = -3;
// The four quantities of a bus or a line end, in their MSTAT order.
enum Quantity { MeasP = 1, MeasI = 2, MeasQ = 3, MeasV = 4 };
enum End { FromEnd = 0, ToEnd = 1 };
// Bus b's entry of quantity q: 4(b-1)+q.
constexpr int bus_status(int b, Quantity q) {
  return CommonData::NST_B * (b - 1) + q;
}
// Line l's entry at end e: 84 + 8(l-1) + q (from end), + 4 more at the to end.
constexpr int line_status(int l, End e, Quantity q) {
  return kBusStatus + CommonData::NST_L * (l - 1) + CommonData::NST_B * e + q;
}

struct Snapshot : CommonData {
  Variant variant = Variant::stateest;

  // ---- scalars ----
  int Liin = 0, Trin = 0;  // as read
  int NLINES = 0;          // line records read (= Liin)
  int NBUSES = 0;
  int Nslk = 0;  // reference bus as a bus number ("Reference Bus"); 0 when none
  int Ninj = 0;
  float Vnominal = 0;  // kV
  // Sbase (VA) is CommonData's.
  float BSMW = 100;  // Sbase / 1e6
  float V_REF = 0;   // p.u. voltage of the reference bus

  // ---- per line, in the order of the line records ----
  // MP1, MQ1 (end bus numbers) and LINTYPE (1 line, 2 transformer) are CommonData's.
  LineTab<Name15> Linename;
  LineTab<float> Pin, Qin, Pout, Qout;  // W, var, into the line at each end
  LineTab<float> Iin, Iout;             // A, with the sign of the end's real power
  LineTab<float> Vfrom, Vto;            // p.u.
  LineTab<float> Rpu, Xpu;              // p.u.; a stateest transformer's times its tap
  LineTab<float> Ypu;                   // LINTYPE 1: half the charging, p.u.; 2: the tap
  LineTab<float> R100, X100, Y100;      // R, X, Y of the record as read
  LineTab<int> LINTYPEread;             // the record's own LINTYPE (0, 1, 2)
  LineTab<int> LINECODE;                // the record's line code: a regulated-bus marker 98, 99 or a number
  plat::Table<int, 2 * CommonData::MAX_L> LMEAS;  // 2i-1 from end, 2i to end: flows read

  // ---- per bus, in numbering (after the switch: estimation) order ----
  BusTab<Name15> busname;
  BusTab<int> BSTAT;         // 1: found in the line records
  BusTab<int> INJSTAT;       // 1: injections measured
  BusTab<int> INJBUS;        // estimation position of the bus's data (lineest moves it)
  BusTab<float> VBUS;        // p.u.
  BusTab<float> PBUS, QBUS;  // W, var
  BusTab<int> jumbus;        // after a switch: the number the bus at position j had before

  // ---- injection records, in file order ----
  InjTab<Name15> INJNAME;
  int NslkRecord = 0;  // the BaseRecord's first field: the reference's injection record

  plat::Table<int, kStatusEntries> MSTAT;

  // ---- settings of the dialogue that the estimator core reads ----
  float STEST = 0.1f;  // bad-data threshold on the normalized residual
  int WEDIT = 0;       // 1: setweights before each run
};

// The snapshot reading from the text of p_flow.sss, with its trace lines: fills every
// table above and sets Nslk and V_REF; the reference-bus switch is a step of its own. A
// text that does not fit the layout or the capacities ends the program with
// plat::FileFormatError.
void read_snapshot(Snapshot& s, const std::string& text, const std::string& file = "p_flow.sss");

// The records read with LINTYPE 2; lineest models them as lines and says so.
int transformer_records(const Snapshot& s);

}  // namespace estimation
