// The case of z012toabc: a sequence impedance matrix and its phase impedance matrix.
#pragma once

#include "linemodels/matrix_conversion.h"
#include "reduction/complex_matrix.h"

namespace z012toabc {

using plat::Complex;
using reduction::ComplexMatrix4;

inline constexpr const char* case_file = "zpnzabc.sss";

struct Case {
  ComplexMatrix4 Z012;  // items #1..#9 row by row: zero, positive, negative sequence
  short symmetry = 1;   // 1: items #2, #3, #6 are copied to their mirrors #4, #7, #8
  linemodels::Trailer trailer;

  ComplexMatrix4 W;  // a copy of Z012, then Zabc
  ComplexMatrix4 P;  // Z012 Ainv
  linemodels::SequenceOperators ops;
  ComplexMatrix4 shown;  // the Zabc that the screen shows
};

Case example_case();

// Stores item #1..#9, with its mirror when the flag asks for it.
void set_item(Case& c, int item, Complex v);

void read_case(plat::FieldReader& in, Case& c);
void write_record(plat::TextFile& out, const Case& c);

}  // namespace z012toabc
