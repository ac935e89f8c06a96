// Reading and writing the network case file (p_flow.sss and its relatives).
#pragma once

#include <string>

#include "loadflow/network_case.h"
#include "platform/files.h"

namespace loadflow {

// How a program carries the case file: its name (traces and messages name it) and
// whether its line codes carry the regulated-bus markers 98 and 99.
struct CaseForm {
  std::string file = "p_flow.sss";
  bool markers = true;  // pflow; pflowpq ignores the code and writes line numbers
  // dcarea, dcflow: the line trace shows LINTYPE where the code stands, the injection
  // trace has its own words, and no voltage classes are applied.
  bool dc = false;
  // reiloss: the line trace shows LINTYPE where the code stands, the injection trace
  // counts the buses kept for the reduction (real injection 0 or more) and gives the
  // base in MW, and the slack's name stays empty until the dialogue lists the records.
  bool rei = false;
};

// Reads the case text into c (lines, base record, injections, Saveslk, BSMW) and turns
// the line-end voltages into per unit with the voltage classes. A text that does not
// fit the layout or the capacities ends the program with plat::FileFormatError.
void readcase(NetworkCase& c, const std::string& text, const CaseForm& form);

// One line record in the layout every network program writes.
void write_line_record(plat::TextFile& f, int i, const Name10& name, int code, float Pin, float Qin,
                       float Pout, float Qout, const Name10& from, const Name10& to, float R, float X,
                       float Y, int lintype, float Vf, float Vt);

// Writes header, line records, base record and injection records. With a solution of
// this run the flows are the solved ones (p.u. x BSMW) and the line-end voltages those
// of the solved buses; without one, the flows and voltages the case came with.
void savecase(const NetworkCase& c, plat::TextFile& f, const CaseForm& form);

// The number of buses the line records name (what findbusses would count).
int count_buses(const NetworkCase& c);

}  // namespace loadflow
