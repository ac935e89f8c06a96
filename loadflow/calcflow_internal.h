// The engine's own tables and phases, shared by the files of calcflow and its tests.
//
// Numberings: input buses 1..NBIN as findbusses left them; merged buses 1..NumBuses
// after the end buses of every jumper (R = X = 0) are joined, the slack last and, in
// the regulated variant, the regulated buses just below it. jumbus maps input bus to
// merged bus. Lines keep their input numbers; the non-jumper entries 1..NumLines hold
// the elements of the admittance matrix, each from the merged bus of its record's from
// bus (NLOF) to that of its to bus (NLOT).
#pragma once

#include <memory>
#include <string>

#include "loadflow/calcflow.h"
#include "loadflow/degrees.h"
#include "loadflow/real_matrix.h"
#include "loadflow/two_port.h"
#include "platform/complex.h"
#include "platform/files.h"

namespace loadflow {

inline constexpr float kFlowTolerance = 7.0e-5f;  // p.u., real and reactive mismatch alike
inline constexpr float kZeroReactance = 1.0e-6f;  // stands for X = 0 of a line that has R

enum class FlowMethod {
  Rectangular,  // unknowns e, f; a bus marked by tcomp holds |V| (regulated buses)
  Polar,        // unknowns THETA, EC; load and slack buses only
};

// Everything in which the variants of the engine differ: the method, the pass limit and
// the trace lines that each variant writes its own way. A new variant is one more entry
// of flow_traits.
struct FlowTraits {
  FlowMethod method;
  int passes;  // Newton-Raphson passes at most
  // The trace lines, each in the regulated variant's form or the polar variant's.
  int resis_react_level;      // " RESIS,REACT" on standard output above this debug level
  bool slack_line_on_stdout;  // "Slack bus = %2d V= .. Reg busses" (level > 0); else to output.sss (> 10)
  bool jumbus_on_stdout;      // " jumbus -b" and the numbers on standard output; else to output.sss
  bool gm_on_stdout;          // the GM matrix above debug level 10
  bool blank_line_per_merged_bus;     // a "\n" in output.sss for each input bus merged
  bool bus_in_rxc_line;               // "Bus %3d R,X,C" in the line flows; else " R,X,C"
  const char* angle_in_full_rows;     // the format of an angle in a full row of 8, and
  const char* angle_after_full_rows;  // of one after the full rows
  const char* amps_heading;           // the heading of the line currents
  bool p_and_q_injections;            // "P Injections" and "Q Injections"; else injections_heading (P only)
  const char* injections_heading;
  bool injection_lines;  // reiloss: "I= " per input bus and "I,J,K" per merged one in output.sss
  bool headed_rows;      // "BM Matrix" and "Jacobian" over their rows on standard output
  int final_level;       // the final blocks, the slack lines and the loss lines above this level
};
const FlowTraits& flow_traits(FlowVariant v);

struct FlowEngine {
  static constexpr int kBuses = 39;  // 40 entries used from 1
  static constexpr int kLines = 39;
  static constexpr int kJumbus = 99;  // input bus numbers 0..99
  template <typename T>
  using PerBus = plat::Table<T, kBuses>;
  template <typename T>
  using PerLine = plat::Table<T, kLines>;
  template <typename T>
  using BusMatrix = plat::Table<plat::Table<T, kBuses>, kBuses>;

  FlowEngine(NetworkCase& c_, FlowVariant v) : c(c_), variant(v), traits(flow_traits(v)) {}

  NetworkCase& c;
  FlowVariant variant;
  const FlowTraits& traits;
  plat::TextFile* out = nullptr;  // output.sss; no file in unit tests of single phases

  int NBIN = 0, NLIN = 0;  // input buses and lines
  int Nslk = 0;            // the slack's input bus
  int NumBuses = 0, NumLines = 0;
  int NREG = 0;     // regulated merged buses other than the slack, plus one
  int SLKORIG = 0;  // input bus that stands for the slack in the results

  PerBus<float> PBUSPU, QBUSPU, BVIN;  // per input bus, p.u.
  PerBus<int> BINTYPE;                 // 1 load, 2 slack, 3 regulated
  PerLine<int> LOF, LOT, kind;         // kind: LINTYPE, or 3 for a jumper
  PerLine<int> NLOF, NLOT, TNJ;        // per non-jumper entry
  PerLine<float> RNJ, XNJ, YNJ;
  PerLine<int> entry_of_line;  // non-jumper entry of an input line, 0 for a jumper
  plat::Table<int, kJumbus> jumbus;

  PerBus<float> PMRG, QMRG, SHMRG, VMRG;  // per merged bus
  PerBus<int> KMRG;
  BusMatrix<float> GM, BM, YSH;  // GM = -G, BM = -B of Y = G + jB
  BusMatrix<int> CONN;
  // Per merged bus, the conductance to ground of its elements' two-ports, G_ii + sum_k G_ik
  // (0 at a bus of lines alone; a resistive tap or a shift makes it nonzero).
  PerBus<double> GSH;

  PerBus<float> EC, THETA, e, f, DELP, DELQ;
  RealMatrix Jacobian;
  int ITR = 0;

  PerLine<plat::Complex> IFROM, ITO;
  PerLine<float> AMPF, AMPT;

  double G(int i, int k) const { return -static_cast<double>(GM[i][k]); }
  double B(int i, int k) const { return -static_cast<double>(BM[i][k]); }
  bool level(int k) const { return c.PRINT > k; }
  bool regulated() const { return traits.method == FlowMethod::Rectangular; }
  // A line of output.sss.
  void file(const char* fmt, ...) PLAT_PRINTF(2, 3);
};

// The two-port of non-jumper entry k, oriented from NLOF[k] to NLOT[k].
inline TwoPort element_two_port(const FlowEngine& E, int k) {
  return branch_two_port(E.TNJ[k], series_admittance(E.RNJ[k], E.XNJ[k]), E.YNJ[k]);
}

// calcflow on an accepted case with output.sss already open (nullptr: no file): the
// phases below in their order.
FlowOutcome run_engine(NetworkCase& c, FlowVariant variant, plat::TextFile* output);

// The phases of calcflow, in calling order.
// Network preparation: false when the slack's number lies beyond the merged buses
// (the error lines are then written).
bool prepare_network(FlowEngine& E);
// The Newton-Raphson passes; true when converged (the results are then written).
bool iterate_rectangular(FlowEngine& E);
bool iterate_polar(FlowEngine& E);
void flow_results(FlowEngine& E);

// Pieces of the passes, for the passes themselves and for checks against finite
// differences.
void rectangular_start(FlowEngine& E);
void build_rectangular_jacobian(FlowEngine& E);
void build_polar_jacobian(FlowEngine& E);
// DELP and DELQ of buses 1..n-1 from EC and THETA (regulated buses: the squared-voltage
// error from e and f); `print_pN` writes the "pN" lines of the first rectangular pass.
void power_mismatch(FlowEngine& E, bool print_pN);
void reactive_mismatch(FlowEngine& E);
// The lines of the reactive mismatch: the set-voltage buses' always, every bus's too
// when asked.
void trace_reactive_mismatch(const FlowEngine& E, bool print_per_bus);

// A pass whose numbers overflow single precision diverges: it ends the passes, unsolved,
// before any of them is traced.
bool finite_mismatches(const FlowEngine& E);
bool finite_voltages(const FlowEngine& E);
bool finite_matrix(const RealMatrix& J, int m);
// Trace pieces shared by the two iterations.
void start_traces(FlowEngine& E);
enum class RowStyle {
  Spaced,        // "   %8.3f" per entry, "\n" after each row
  NewlineFirst,  // "\n" before each row, "%8.3f " per entry
  NewlineLast,   // "%8.3f " per entry, "\n" after each row
};
std::string matrix_rows(const RealMatrix& J, int m, RowStyle style);
// The same rows as a trace line, built only when trace lines go anywhere.
void trace_matrix_rows(const RealMatrix& J, int m, RowStyle style);
void print_update_vectors(const FlowEngine& E);
// Whether every mismatch of buses 1..n-1 is within the tolerance (a value that is not a
// number never is).
bool within_tolerance(float mismatch);

}  // namespace loadflow
