/*
 * Holds the input rules of the converter: which matrix place an item number means, which values
 * may be stored, and how the record is read and written. Typed values and file values pass the
 * same two tests, a nonzero neutral self-admittance and node sums within single precision, so the
 * solver starts from a case that meets both. set_item tests a copy, whereas read_case fills the
 * case and then reports a failure through the reader.
 */
#include "linemodels/yabc2y012_case.h"

#include <stdexcept>

#include "platform/text.h"

namespace yabc2y012 {

namespace {

// Input-matrix places of items #1..#6: the star admittances on the diagonal, the delta
// admittances in the upper triangle. Items of one group are each other's siblings.
struct Place {
  int r, c;
};
// Entry 0 is a filler so that the index equals the item number; item 7 has no entry and is handled
// before each lookup.
constexpr Place places[7] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}};

Complex star_sum(const Case& c) {
  return c.input(1, 1) + c.input(2, 2) + c.input(3, 3);
}

}  // namespace

// Its neutral self-admittance is 3 * (2 + j2) + (1 + j1) = 7 + j7, so the example passes the tests
// of read_case.
Case example_case() {
  Case c;
  c.symmetry = 1;
  for (int i = 1; i <= 3; ++i) c.input(i, i) = {2.0, 2.0};
  c.YNG = {1.0, 1.0};
  c.trailer = linemodels::Trailer{};
  return c;
}

Complex neutral_diagonal(const Case& c) {
  return star_sum(c) + c.YNG;
}

Complex item_value(const Case& c, int item) {
  if (item == 7) return c.YNG;
  if (item < 1 || item > 7) throw std::out_of_range("admittance item " + std::to_string(item));
  return c.input(places[item].r, places[item].c);
}

namespace {

// The self-admittances of the nodal matrix, which its trace shows as 32-bit reals.
bool nodal_fits(const Case& c) {
  const ComplexMatrix& in = c.input;
  // A delta admittance counts at both of its ends, so Yab is in the sums of a and b; the neutral's
  // sum has only star terms and YNG.
  const Complex self[4] = {in(1, 1) + in(1, 2) + in(1, 3), in(2, 2) + in(1, 2) + in(2, 3),
                           in(3, 3) + in(1, 3) + in(2, 3), neutral_diagonal(c)};
  for (const Complex& y : self)
    if (!plat::within_float_limit(y.re) || !plat::within_float_limit(y.im)) return false;
  return true;
}

}  // namespace

const char* set_item(Case& c, int item, Complex v) {
  if (item < 1 || item > 7) throw std::out_of_range("admittance item " + std::to_string(item));
  Case next = c;
  if (item == 7) {
    next.YNG = v;
  } else {
    // Item 5 gives first = 4, so symmetry writes v to items 4, 5 and 6; any flag other than 1
    // writes item 5 alone.
    int first = item <= 3 ? 1 : 4;
    for (int k = first; k < first + 3; ++k)
      if (k == item || next.symmetry == 1) next.input(places[k].r, places[k].c) = v;
  }
  // Tested after the symmetry copying: with YNG = 3, typing -1 for item 1 makes the sum 3 * (-1) +
  // 3 = 0 and is refused.
  if (neutral_diagonal(next).is_zero())
    return " Not stored: the neutral's YaN+YbN+YcN+YNG would be 0. Hit any key to continue.";
  if (!nodal_fits(next))
    return " Not stored: a node's sum of admittances would overflow. Hit any key to continue.";
  // Only the inputs are taken over; the results in c stay old until the caller solves again.
  c.input = next.input;
  c.YNG = next.YNG;
  return nullptr;
}

void read_case(plat::FieldReader& in, Case& c) {
  in.record("symmetry line");
  c.symmetry = static_cast<short>(in.integer("symmetry flag"));
  linemodels::read_rows(in, c.input);
  in.record("neutral-to-ground line");
  c.YNG.re = in.real("YNG real part");
  c.YNG.im = in.real("YNG imaginary part");
  linemodels::read_trailer(in, c.trailer);
  if (neutral_diagonal(c).is_zero()) {
    // read_trailer has moved the reader's record label on to the trailer, so it is set back for
    // the message to name the line at fault.
    in.record("neutral-to-ground line");
    in.fail("YNG", "YaN + YbN + YcN + YNG is 0, so the neutral cannot be eliminated");
  }
  if (!nodal_fits(c)) {
    in.record("matrix rows");
    in.fail("admittances", "a node's sum of admittances is beyond single precision");
  }
}

// The order of lines must stay that of read_case: symmetry, three matrix rows, YNG, trailer.
void write_record(plat::TextFile& out, const Case& c) {
  out.printf("%d\n", c.symmetry);
  linemodels::write_rows(out, c.input);
  out.printf("%7.4f  %7.4f\n", c.YNG.re, c.YNG.im);
  linemodels::write_trailer(out, c.trailer);
}

void write_result(plat::TextFile& out, const Case& c) {
  static const char* const headings[3] = {" Zero sequence to pos. to neg. components.\n",
                                          " Positive sequence components.\n",
                                          " Negative sequence components.\n"};
  out.puts(" Y012 matrix.\n");
  for (int i = 1; i <= 3; ++i) {
    out.puts(headings[i - 1]);
    out.printf(" (%8.3f , %8.3f)     (%8.3f , %8.3f)    (%8.3f , %8.3f)\n", c.shown(i, 1).re,
               c.shown(i, 1).im, c.shown(i, 2).re, c.shown(i, 2).im, c.shown(i, 3).re, c.shown(i, 3).im);
  }
}

}  // namespace yabc2y012
