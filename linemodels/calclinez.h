// Series impedance of an overhead 3-phase line from its conductor geometry.
#pragma once

#include "linemodels/line_case.h"
#include "linemodels/sequence_operator.h"
#include "reduction/complex_matrix.h"

namespace lineimp {

using linemodels::LineCase;
using linemodels::SequenceOperators;
using plat::Complex;
using reduction::ComplexMatrix4;

// lineimp's case and solution.
struct LineImp {
  LineCase line;
  SequenceOperators ops;
  linemodels::Sequence012 Result012;  // ohms/mile: abc alone, or the two circuits in parallel
  ComplexMatrix4 Zmutual;             // of the last double-hung calculation; zeros before one
};

struct SeriesImpedance {
  bool solved = false;     // false after cinverse reported a singular shield matrix
  ComplexMatrix4 Z012;     // circuit abc alone (the second circuit open)
  ComplexMatrix4 Zmutual;  // abc to a'b'c', double-hung lines only
  Complex Z1, Z0;          // single operation
  Complex Z1parallel, Z0parallel;
};

// The whole calculation with its trace on standard output; lc must have passed
// linemodels::check_geometry.
SeriesImpedance series_impedance(const LineCase& lc, const SequenceOperators& ops);

// lineimp's calculation: Result012 and, for a double-hung line, Zmutual.
void calclinez(LineImp& c);

}  // namespace lineimp
