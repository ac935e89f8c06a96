// Reading and writing the network case file (p_flow.sss and its relatives) into the
// NetworkCase, on top of the case records.
#pragma once

#include <functional>
#include <string>

#include "loadflow/case_records.h"
#include "loadflow/network_case.h"
#include "platform/files.h"

namespace loadflow {

// What the line code of a record means to a program.
enum class LineCode {
  Markers,     // pflow: 98 and 99 mark regulated buses, and are written back
  LineNumber,  // every other program: read and dropped, the line number written
};

// What the saved BaseRecord's Nslk is.
enum class SavedSlack {
  NamedLikeSlack,  // the AC programs: the last injection record named like the slack
  AsHeld,          // the DC programs: the slack's position as the case holds it
};

// A reader's own steps on top of the records: its trace lines, what it keeps beside the
// case (a program's own tables may be captured), and what it makes of the line-end
// voltages. Each program hands in its own.
struct ReadSteps {
  // After line record i is stored: its trace line.
  std::function<void(const std::string& file, NetworkCase& c, int i, const LineRecord& r)> after_line;
  // After the injection records are stored and Saveslk is set.
  std::function<void(const std::string& file, NetworkCase& c)> after_injections;
  // At the end, BSMW set: per-unit line-end voltages and the like; empty: nothing.
  std::function<void(const std::string& file, NetworkCase& c)> after_reading;
};

// pflow and pflowpq: the code as read in the line trace, the voltage classes applied.
ReadSteps power_flow_reading();

// The trace line of a line record, with `first` where the line code stands.
void trace_line_record(const std::string& file, int first, const LineRecord& r);

// How a program carries the case file: its name (traces and messages name it), what its
// line codes mean and its reader's own steps.
struct CaseForm {
  std::string file = "p_flow.sss";
  LineCode code = LineCode::Markers;
  ReadSteps steps = power_flow_reading();
  SavedSlack slack = SavedSlack::NamedLikeSlack;
};

// Reads the case text into c (lines, base record, injections, Saveslk, BSMW) within
// c.cap, then runs the form's steps. A text that does not fit the layout or the
// capacities ends the program with plat::FileFormatError.
void readcase(NetworkCase& c, const std::string& text, const CaseForm& form);

// Writes header, line records, base record and injection records. With a solution of
// this run the flows are the solved ones (p.u. x BSMW) and the line-end voltages those
// of the solved buses; without one, the flows and voltages the case came with.
void savecase(const NetworkCase& c, plat::TextFile& f, const CaseForm& form);

// Whether the buses the line records name fit the case's capacity.
bool buses_fit(const NetworkCase& c);

}  // namespace loadflow
