// What the two 3x3 converters, yabc2y012 and z012toabc, have in common: the case
// record's rows of complex entries and its trailer, the sequence transform with its
// trace, and the prompts of their one-screen dialogue.
#pragma once

#include <functional>
#include <string>

#include "linemodels/sequence_operator.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/table.h"

namespace linemodels {

// Two words and two numbers at the end of the record that the converters carry from
// the file to the next save without using them.
struct Trailer {
  plat::Name<5> word1{"N"}, word2{"N"};
  short n1 = 0, n2 = 90;
};

void read_trailer(plat::FieldReader& in, Trailer& t);
// "%s  %s  %d  %d\n"
void write_trailer(plat::TextFile& out, const Trailer& t);

// Row i of a 3x3 matrix as the record holds it: real and imaginary parts of [i][1],
// [i][2], [i][3], each read as a 32-bit real and then held in double precision.
template <typename M>
void read_rows(plat::FieldReader& in, M& m) {
  for (int i = 1; i <= 3; ++i) {
    in.record(plat::format("matrix row %d", i));
    for (int j = 1; j <= 3; ++j) {
      m(i, j).re = in.real(plat::format("[%d][%d] real part", i, j).c_str());
      m(i, j).im = in.real(plat::format("[%d][%d] imaginary part", i, j).c_str());
    }
  }
}

template <typename M>
void write_rows(plat::TextFile& out, const M& m) {
  for (int i = 1; i <= 3; ++i)
    out.printf("%7.4f  %7.4f  %7.4f  %7.4f  %7.4f  %7.4f\n", m(i, 1).re, m(i, 1).im, m(i, 2).re, m(i, 2).im,
               m(i, 3).re, m(i, 3).im);
}

// M <- L (M R), the change of reference frame of a 3x3 matrix between phase and
// sequence quantities (Y012 = Ainv Yabc A, Zabc = A Z012 Ainv). P receives M R; every
// partial sum of the outer product over k is traced.
template <typename M>
void transform_traced(const ComplexMatrix4& L, M& m, const ComplexMatrix4& R, ComplexMatrix4& P) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      P(i, j) = Complex{};
      for (int k = 1; k <= 3; ++k) P(i, j) += m(i, k) * R(k, j);
    }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      m(i, j) = Complex{};
      for (int k = 1; k <= 3; ++k) {
        m(i, j) += L(i, k) * P(k, j);
        plat::tprintf("i,j,k = %2d %2d  %2d  %7.4f  %7.4f\n", i, j, k, m(i, j).re, m(i, j).im);
      }
    }
}

template <typename M>
void copy_3x3(const M& from, ComplexMatrix4& to) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) to(i, j) = from(i, j);
}

// The matrix items of the dialogue, #1..#9, row by row.
inline int item_row(int item) {
  return (item - 1) / 3 + 1;
}
inline int item_column(int item) {
  return (item - 1) % 3 + 1;
}

// The start of both programs: colour text mode, normal cursor, clear screen.
void start_console();
// The case file's text for a FieldReader; the example is written first when the file is
// found nowhere.
plat::FieldReader open_case(const char* name, const std::function<void(plat::TextFile&)>& write_example);
// Console, operators and case of a converter at its start: the example is written when
// the case file is found nowhere, then the file is read (read_case and write_record of
// the program's own namespace).
template <typename Case>
void start_program(Case& c, const char* name, const Case& example) {
  start_console();
  c.ops = build_sequence_operators();
  plat::FieldReader reader = open_case(name, [&](plat::TextFile& f) { write_record(f, example); });
  read_case(reader, c);
}
// The menu choice ("%d"). A negative one counts as symmetry_choice; an answer that is not
// a number as an invalid item.
int read_choice(int symmetry_choice);
// The symmetry prompt on the cleared row and a "%d" into the flag.
void ask_symmetry(int row, const char* prompt, short& flag);
// " Please enter real(space)imag data for input item #N, then return." on the cleared
// row, then two reals. A part that is not typed as a finite number keeps its value.
Complex ask_complex(int item, int row, Complex current);
// A one-line message on the cleared row, then a key.
void message_and_key(int row, const char* text);
void invalid_item(int row);
// " Would you like to save the current data? (Y/N):" on the cleared row and one key.
bool wants_save(int row);

}  // namespace linemodels
