/*
 * Console and file helpers for the matrix converters: they open the case, carry its trailer from
 * file to save, and ask for choices and values. The prompting functions clear a given row first,
 * so a dialogue can reuse one row. Typed input is read into variables that already hold a
 * fallback, which stands when the read fails.
 */
#include "linemodels/matrix_conversion.h"

#include <cmath>

#include "loadflow/clearlineat.h"

namespace linemodels {

void read_trailer(plat::FieldReader& in, Trailer& t) {
  in.record("trailer");
  in.name(t.word1, "first word");
  in.name(t.word2, "second word");
  t.n1 = static_cast<short>(in.integer("first number"));
  t.n2 = static_cast<short>(in.integer("second number"));
}

void write_trailer(plat::TextFile& out, const Trailer& t) {
  out.printf("%s  %s  %d  %d\n", t.word1.c_str(), t.word2.c_str(), t.n1, t.n2);
}

void start_console() {
  plat::textmode_c80();
  plat::normal_cursor();
  plat::clrscr();
}

plat::FieldReader open_case(const char* name, const std::function<void(plat::TextFile&)>& write_example) {
  plat::LoadedCase file = plat::load_case_file({name, write_example});
  return plat::FieldReader(std::move(file.text), name);
}

// With symmetry_choice 8, a letter leaves the preset 9, an invalid item, and -1 comes back as 8.
int read_choice(int symmetry_choice) {
  int choice = symmetry_choice + 1;
  plat::scan("%d", choice);
  return choice < 0 ? symmetry_choice : choice;
}

void ask_symmetry(int row, const char* prompt, short& flag) {
  loadflow::clearlineat(1, row);
  plat::cputs(prompt);
  plat::scan("%d", flag);
}

Complex ask_complex(int item, int row, Complex current) {
  loadflow::clearlineat(1, row);
  plat::cprintf(" Please enter real(space)imag data for input item #%d, then return.", item);
  // Typed as 32-bit reals, as the file holds them.
  float re = static_cast<float>(current.re), im = static_cast<float>(current.im);
  // A number beyond the 32-bit range is not taken by the read, so the old part stays.
  plat::scan("%f %f", re, im);
  // Both parts return through 32-bit reals, so even a part that was not retyped is rounded to
  // single precision.
  current.re = re;
  current.im = im;
  return current;
}

void message_and_key(int row, const char* text) {
  loadflow::clearlineat(1, row);
  plat::cputs(text);
  plat::getch();
}

void invalid_item(int row) {
  message_and_key(row, "Error: invalid input item. Hit any key to continue.");
}

bool wants_save(int row) {
  loadflow::clearlineat(1, row);
  plat::cputs(" Would you like to save the current data? (Y/N):");
  int key = plat::getch();
  return key == 'Y' || key == 'y';
}

}  // namespace linemodels
