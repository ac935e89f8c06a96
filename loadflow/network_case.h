// The network case in memory, as the power-flow programs hold it: the line and
// injection records of the case file, the bus numbering, and the solution. Members
// carry the names of the case layout; tables are used from index 1.
#pragma once

#include "loadflow/common_data.h"
#include "platform/table.h"

namespace loadflow {

// Table sizes: those of the largest case of the suite (the estimators' snapshot). What
// one program's case may hold is its Capacity, at most these.
inline constexpr int kMaxLines = 52;             // line records of a case
inline constexpr int kMaxInjections = 21;        // injection records (or shunt elements)
inline constexpr int kMaxBuses = 21;             // buses named by the line records
inline constexpr int kLineEnds = 2 * kMaxLines;  // from end of line i at i, to end at Liin + i

// A bus, line or injection name of a case: the widest field of the suite, 14 characters.
using CaseName = plat::Name<15>;

// What one program's case holds: the limits its reader refuses a file beyond and its
// editor refuses a typed entry beyond.
struct Capacity {
  int lines;
  int buses;
  int injections;             // injection records, or the zbus case's shunt elements
  int name_length;            // characters of a line or bus name
  int injection_name_length;  // characters of the name of an injection record or shunt element
};
// pflow, pflowpq, dcarea, dcflow and reiloss.
inline constexpr Capacity kPowerFlowCapacity{20, 20, 20, 9, 9};

template <typename T>
using LineTable = plat::Table<T, kMaxLines>;
template <typename T>
using BusTable = plat::Table<T, kMaxBuses>;
template <typename T>
using InjTable = plat::Table<T, kMaxInjections>;

struct NetworkCase : CommonData {
  Capacity cap = kPowerFlowCapacity;

  // ---- the case file (read, edited, saved) ----
  int Liin = 0;  // line records
  int Trin = 0;  // transformers among them (LINTYPE 2)
  LineTable<CaseName> Linename, frombus, tobus;
  LineTable<float> R100, X100, Y100;        // percent on the system base, as typed or read
  LineTable<float> Rpu, Xpu;                // R100/100, X100/100
  LineTable<float> Ypu;                     // LINTYPE 1: Y100*0.005 (half the charging); 0, 2: Y100
  LineTable<float> Vfrom, Vto;              // line-end voltages, kV
  plat::Table<float, kLineEnds> VPUF;       // line-end voltages, p.u. (voltage classes)
  plat::Table<int, kLineEnds + 1> BINTYPE;  // regulated-bus markers: 98 at i, 99 at Liin + i
  int Nslk = 0;  // slack: injection position in the file, bus number after numbering
  int Ninj = 0;
  float Vnominal = 0.0f;  // kV
  float BSMW = 100.0f;    // Sbase / 1e6
  InjTable<CaseName> INJNAME;
  InjTable<float> PINJ, QINJ;  // MW, MVAR
  CaseName Saveslk;            // the slack's name, kept across renumbering
  // Line-end flows as the case file held them (MW, MVAR): a save made before any
  // solution writes these back rather than an empty solution.
  LineTable<float> PinMW, QinMW, PoutMW, QoutMW;

  // ---- bus numbering ----
  BusTable<CaseName> busname;
  int NBUSES = 0;
  int NLINES = 0;
  BusTable<float> BUSV0;                // starting voltage (p.u.; the slack's in kV)
  plat::Table<float, kLineEnds> tcomp;  // regulated voltage of a marked line end, p.u.
  float V_REF = 0.0f, Vslack = 0.0f;    // slack voltage, p.u.
  float vclass_base = 0.0f;             // voltage class carried from line end to line end

  // ---- the solution ----
  BusTable<float> PBUS, QBUS;                          // specified injections, W and var
  plat::Table<float, 40> bussh;                        // bus shunts handed to the engine (always zero)
  BusTable<float> VMAG, VANG;                          // p.u., degrees
  LineTable<float> Pin, Qin, Pout, Qout;               // p.u., both ends counted into the line
  float PSLACK = 0, QSLACK = 0, PLOSS = 0, QLOSS = 0;  // p.u.
  // A voltage-regulated bus's reactive injection is an outcome of the solution, not its
  // specified Q: QREG[i] holds it (p.u.) where BUSREG[i] is 1.
  BusTable<float> QREG;
  BusTable<int> BUSREG;
  // The solution tables above hold a converged solution computed in this run.
  bool solved = false;
};

}  // namespace loadflow
