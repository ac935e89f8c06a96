// The case of yabc2y012: a 3-phase connection of star (phase to neutral), delta (phase
// to phase) and neutral-to-ground admittances, and its sequence admittance matrix.
#pragma once

#include "linemodels/matrix_conversion.h"
#include "reduction/complex_matrix.h"

namespace yabc2y012 {

using plat::Complex;
using reduction::ComplexMatrix;
using reduction::ComplexMatrix4;

inline constexpr const char* case_file = "Yabcypn.sss";

struct Case {
  // [1][1] YaN, [2][2] YbN, [3][3] YcN; [1][2] Yab, [1][3] Yac, [2][3] Ybc. The lower
  // triangle is carried from the file to the save untouched.
  ComplexMatrix input;
  Complex YNG;
  short symmetry = 1;  // 1: an edited admittance is copied to its two siblings
  linemodels::Trailer trailer;

  ComplexMatrix nodal;  // a, b, c and the neutral (node 4)
  ComplexMatrix Y;      // Yabc after calcybus, Y012 after calcy012
  ComplexMatrix4 P;     // Yabc A
  linemodels::SequenceOperators ops;
  ComplexMatrix4 shown;  // the Y012 that the screen and the save show
};

Case example_case();

// Self-admittance of the neutral node, YaN + YbN + YcN + YNG. When it is 0 the neutral
// voltage is undetermined and the node cannot be eliminated.
Complex neutral_diagonal(const Case& c);

// The input items #1..#7 (#1..#3 YaN, YbN, YcN; #4..#6 Yab, Yac, Ybc; #7 YNG) and
// where they sit; #7 has no place in the input matrix.
Complex item_value(const Case& c, int item);
// Stores a typed item with the symmetry copying and returns nullptr. Refuses a value
// that would leave the neutral with a zero self-admittance, or a node with a sum of
// admittances beyond single precision: changes nothing and returns the message that
// says why.
const char* set_item(Case& c, int item, Complex v);

// The one record of Yabcypn.sss. A file whose neutral self-admittance is 0 is refused.
void read_case(plat::FieldReader& in, Case& c);
void write_record(plat::TextFile& out, const Case& c);
// Appended by a save; never read back.
void write_result(plat::TextFile& out, const Case& c);

}  // namespace yabc2y012
