/*
 * Sets up, edits, reads and writes the inputs of a case. A record holds the symmetry flag, the
 * matrix rows and the trailer; read_case and write_record must keep that same order, and computed
 * matrices are not stored.
 */
#include "linemodels/z012toabc_case.h"

#include <stdexcept>

namespace z012toabc {

Case example_case() {
  Case c;
  c.symmetry = 1;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) c.Z012(i, j) = i == j ? Complex{2.0, 2.0} : Complex{1.0, 1.0};
  c.trailer = linemodels::Trailer{};
  return c;
}

void set_item(Case& c, int item, Complex v) {
  if (item < 1 || item > 9) throw std::out_of_range("impedance item " + std::to_string(item));
  const int i = linemodels::item_row(item), j = linemodels::item_column(item);
  // With symmetry 1, item #6 sets (2,3) and then (3,2), while item #8 sets (3,2) alone.
  c.Z012(i, j) = v;
  // Only the upper items carry over to the lower triangle, never the other way.
  if (c.symmetry == 1 && (item == 2 || item == 3 || item == 6)) c.Z012(j, i) = v;
}

void read_case(plat::FieldReader& in, Case& c) {
  in.record("symmetry line");
  c.symmetry = static_cast<short>(in.integer("symmetry flag"));
  linemodels::read_rows(in, c.Z012);
  linemodels::read_trailer(in, c.trailer);
}

void write_record(plat::TextFile& out, const Case& c) {
  out.printf("%d\n", c.symmetry);
  linemodels::write_rows(out, c.Z012);
  linemodels::write_trailer(out, c.trailer);
}

}  // namespace z012toabc
