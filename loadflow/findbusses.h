// Bus numbering by first appearance of the bus names in the line records.
#pragma once

#include "loadflow/case_file.h"
#include "loadflow/network_case.h"

namespace loadflow {

// How a program finds its slack among the numbered buses.
enum class SlackBy {
  Name,      // the bus named Saveslk (Nslk becomes its bus number, V_REF its voltage)
  Position,  // Nslk stays its position among the injection records (dcarea, dcflow)
};

// Which trace lines the numbering writes.
enum class NumberingTrace {
  PowerFlow,  // pflow, pflowpq: per new bus (with markers: BINTYPE and tcomp), per line, the slack search
  Dc,         // dcarea, dcflow: the starting voltages; the line list with the bus names
  Closing,    // reiloss: only the closing line, with V_REF
};

// A program's numbering: its line codes (with Markers the regulated voltages tcomp of
// marked line ends are set), its slack rule and its traces. Where the slack goes by
// position there are no per-unit line-end voltages: every bus starts at 0 but bus
// number Nslk, which takes the kV of the end naming it.
struct Numbering {
  LineCode code;
  SlackBy slack;
  NumberingTrace trace;
};
inline constexpr Numbering kPflowNumbering{LineCode::Markers, SlackBy::Name, NumberingTrace::PowerFlow};
inline constexpr Numbering kPflowpqNumbering{LineCode::LineNumber, SlackBy::Name, NumberingTrace::PowerFlow};
inline constexpr Numbering kDcNumbering{LineCode::LineNumber, SlackBy::Position, NumberingTrace::Dc};

// Numbers the buses (busname, NBUSES, MP1, MQ1, NLINES, Trin, BUSV0), finds the slack
// as `how` says and prints its trace lines on standard output.
void findbusses(NetworkCase& c, const Numbering& how);

}  // namespace loadflow
