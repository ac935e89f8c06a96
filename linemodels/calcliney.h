// Shunt admittance of an overhead 3-phase line from its conductor geometry.
#pragma once

#include "linemodels/line_case.h"
#include "linemodels/sequence_operator.h"
#include "reduction/complex_matrix.h"

namespace lineadm {

using linemodels::LineCase;
using linemodels::SequenceOperators;
using plat::Complex;
using reduction::ComplexMatrix4;

// lineadm's case and solution.
struct LineAdm {
  LineCase line;
  SequenceOperators ops;
  linemodels::Sequence012 Result012;  // microsiemens/mile: abc alone, or both circuits in parallel
  std::string hung;                   // the heading's word, kept while dble is neither 0 nor 1
};

// 3 x 3 potential-coefficient terms in single precision, used from index 1.
struct Coefficients {
  plat::Table<plat::Table<float, 3>, 3> v;
  float& operator()(int r, int c) { return v[r][c]; }
  const float& operator()(int r, int c) const { return v[r][c]; }
};

struct ShuntAdmittance {
  bool solved = false;   // false after cinverse reported a singular matrix
  ComplexMatrix4 Y012;   // uS/mile; double-hung: the two circuits in parallel
  float B0 = 0, B1 = 0;  // zero- and positive-sequence susceptance, uS/mile
  float C1 = 0;          // positive-sequence capacitance, uF/mile
};

// The whole calculation with its trace on standard output; lc must have passed
// linemodels::check_geometry.
ShuntAdmittance shunt_admittance(const LineCase& lc, const SequenceOperators& ops);

// lineadm's calculation: Result012.
void calcliney(LineAdm& c);

}  // namespace lineadm
