// The dispatch case of econ.sss, shared by econ and econnewton: the units' limits and
// cost curves, the loss-coefficient matrix, the solution either solver leaves, and the
// dialogue around them (reading, result table, case editor, save).
#pragma once

#include <string>

#include "platform/files.h"
#include "platform/table.h"

namespace scheduling {

inline constexpr int MAX_UNITS = 9;  // the tables hold 10 entries used from 1
inline constexpr const char* CASE_FILE = "econ.sss";

using UnitTable = plat::Table<float, MAX_UNITS + 1>;
using UnitCount = plat::Table<int, MAX_UNITS + 1>;

struct DispatchCase {
  int NUNITS = 0;
  float Powdis = 0;                               // MW to dispatch
  UnitTable Phigh, Plow;                          // MW
  UnitTable Ofset;                                // $/h
  UnitTable Uincr;                                // $/MWh
  UnitTable Quadt;                                // $/MW^2 h
  UnitCount minup, mindn, tcold;                  // hours, carried for unit commitment
  UnitTable hstrt, cstrt;                         // $, carried for unit commitment
  plat::Table<UnitTable, MAX_UNITS + 1> Bmatrix;  // 1/MW: PsubL = sum_ij PN_i B_ij PN_j

  // Solution.
  UnitTable PN;      // MW
  UnitTable Dpldpn;  // dPsubL/dPN_i
  UnitTable cost;    // $/h per unit
  float total_cost = 0;
  float lamb = 0;   // $/MWh
  float PsubL = 0;  // MW
};

// Which program's table layout to show.
enum class Form { Bisection, Newton };

// A solver: true when it converged and left the solution in the case.
using Solver = bool (*)(DispatchCase&);

// Rows 1 to 12 with their write formats.
void write_gencase(plat::TextFile& f, const DispatchCase& c);
// Rows 1 to 12, then the cost, lambda and the dispatched powers.
void write_case(plat::TextFile& f, const DispatchCase& c);
// The two-unit case written when econ.sss is missing.
DispatchCase base_case();
// Reads rows 1 to 12 with their traces; the outputs start at Phigh.
void read_case(const std::string& text, DispatchCase& c);

// Quadt of exactly 0 would divide by zero in the bisection and make the Newton
// Jacobian singular for a lossless unit: it becomes 0.0001 in the case itself.
void replace_zero_quadt(DispatchCase& c);
// Dpldpn[i] at the outputs now in PN, and unit i's share of PsubL added to PsubL,
// with the loss-coefficient traces.
void incremental_loss(DispatchCase& c, int i, float& PsubL);
// Ofset + Uincr P + Quadt P^2 of unit i, $/h.
float unit_cost(const DispatchCase& c, int i, float P);

void show_table(const DispatchCase& c, Form form);
[[noreturn]] void no_convergence();
void case_editor(DispatchCase& c);
void save(const DispatchCase& c);

// The whole program: case file, first solution, table, editor loop, save.
int run_dispatch(Solver solve, Form form);

}  // namespace scheduling
