// In per unit of the base current S / (sqrt3 V), with Z2 = Z1:
//   3-phase:        I3  = 1 / Z1
//   line-to-line:   ILL = sqrt3 / (Z1 + Z2) = sqrt3 / (2 Z1)
//   line-to-ground: ILG = 3 I0 = 3 / (Z0 + Z1 + Z2) = 3 / (Z0 + 2 Z1)
// With Z in percent, S in VA and V in kV, S 1e-4 / (Z sqrt3 V) is the current in kA.
#include "reduction/unbalanced.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "loadflow/clearlineat.h"
#include "platform/console.h"
#include "platform/files.h"
#include "reduction/calczbus.h"

namespace reduction {

namespace {

using plat::Complex;

// Walks the text of zero.sss: words separated by blanks and line ends, and matrix
// entries "(re im)" whatever blanks stand inside the parentheses.
class ZeroReader {
 public:
  // Keeps a reference, not a copy: the text must outlive the reader.
  explicit ZeroReader(const std::string& t) : t_(t) {}

  // False only at the end of the text, with w left empty. Line ends count as blanks, so a record
  // may run over several lines.
  bool word(std::string& w) {
    skip();
    const std::size_t start = pos_;
    while (pos_ < t_.size() && !std::isspace(static_cast<unsigned char>(t_[pos_]))) ++pos_;
    w.assign(t_, start, pos_ - start);
    return !w.empty();
  }
  // The whole word must be a number: "12" passes, "12.5" and "3x" do not. The word is used up even
  // when it is refused.
  bool integer(long& v) {
    std::string w;
    if (!word(w)) return false;
    char* end = nullptr;
    v = std::strtol(w.c_str(), &end, 10);
    return *end == '\0';
  }
  bool real(double& v) {
    std::string w;
    if (!word(w)) return false;
    return number(w.c_str(), v);
  }
  // Reads past `count` records of `words` words each; a count larger than the text
  // holds ends with the text.
  bool skip_records(long count, int words) {
    std::string w;
    for (long r = 0; r < count; ++r)
      for (int i = 0; i < words; ++i)
        if (!word(w)) return false;
    return true;
  }
  // The word after the next one, without moving.
  std::string second_word() {
    // At the end of the text word() leaves w empty, so the result is then an empty string, which
    // equals no keyword.
    const std::size_t keep = pos_;
    std::string w;
    word(w);
    word(w);
    pos_ = keep;
    return w;
  }
  // Needs no blank between entries: "(1 2)(3 4)" reads as two. When the form is wrong, the
  // position stays at the parenthesis.
  bool entry(Complex& z) {
    skip();
    if (pos_ >= t_.size() || t_[pos_] != '(') return false;
    // c_str() ends in a null character, so strtod stops at the end of the text even inside an
    // unfinished entry.
    const char* p = t_.c_str() + pos_ + 1;
    char* end = nullptr;
    const double re = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
    const double im = std::strtod(p, &end);
    if (end == p) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != ')') return false;
    pos_ = static_cast<std::size_t>(end + 1 - t_.c_str());
    z = {re, im};
    return std::isfinite(re) && std::isfinite(im);
  }

 private:
  static bool number(const char* s, double& v) {
    char* end = nullptr;
    v = std::strtod(s, &end);
    // Refuses a word without a number, one with characters left over, and infinities or NaN, which
    // strtod itself accepts.
    return end != s && *end == '\0' && std::isfinite(v);
  }
  void skip() {
    while (pos_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[pos_]))) ++pos_;
  }
  const std::string& t_;
  // Index of the next unread character; second_word() is the one method that sets it back.
  std::size_t pos_ = 0;
};

constexpr const char* kRule =
    "\r\n -----------------------------------------------------------------------------";

}  // namespace

std::string read_zero_sequence(const std::string& text, const ZbusCase& c, ZeroSequence& Z0,
                               ZeroLabels& label) {
  // The reader goes through the text once, in file order, so each block must be used up exactly
  // before the next can be read. On a refusal Z0 and label may be partly filled.
  ZeroReader in(text);
  long L = 0, T = 0, mode = 0, S = 0;
  double V = 0, Sb = 0;
  if (!in.integer(L) || !in.integer(T) || L < 0) return "zero.sss: the header record is not two counts";
  if (!in.skip_records(L, 15)) return "zero.sss: ends early in its line records";
  if (!in.integer(mode) || !in.integer(S) || !in.real(V) || !in.real(Sb) || S < 0)
    return "zero.sss: the base record is not MODE, a count and two reals";
  if (!in.skip_records(S, 3)) return "zero.sss: ends early in its shunt elements";
  std::string w1, w2, w3;
  if (!in.word(w1) || !in.word(w2) || !in.word(w3))
    return "zero.sss: holds no Bus Impedance Matrix (the case was never saved with one)";
  if (w1 != "Bus" || w2 != "Impedance" || w3 != "Matrix")
    return "zero.sss: \"Bus Impedance Matrix\" does not follow the shunt elements";

  // The column heading: names up to the first row, whose second word is "Isc".
  std::vector<std::string> heading;
  // A row begins with its bus name and "Isc", so the heading ends when the word after the next is
  // "Isc". With "A B A Isc" the loop takes A and B and leaves the second A as the name of row 1.
  // At the end of the text word() fails and ends the loop.
  for (std::string w; in.second_word() != "Isc";) {
    if (!in.word(w)) return "zero.sss: ends early in the matrix heading";
    heading.push_back(w);
  }
  const int M = static_cast<int>(heading.size());
  // The file may hold more buses than the case: the first NBUSES names must agree in order, and
  // further rows are not read.
  if (M < c.NBUSES) return plat::format("zero.sss: holds %d buses, the case has %d", M, c.NBUSES);
  for (int k = 1; k <= c.NBUSES; ++k)
    if (plat::compare_nocase(heading[static_cast<std::size_t>(k - 1)], c.busname[k].str()) != 0)
      return plat::format("zero.sss: bus %d is %s, the case's bus %d is %s", k,
                          heading[static_cast<std::size_t>(k - 1)].c_str(), k, c.busname[k].c_str());

  // Looks at every entry read, not just the diagonal, so a single bus with Z0 = 0 does not refuse
  // the file.
  bool all_zero = true;
  for (int k = 1; k <= c.NBUSES; ++k) {
    std::string name, isc, eq, unit;
    double value = 0;
    if (!in.word(name) || !in.word(isc) || !in.word(eq) || !in.real(value) || !in.word(unit))
      return plat::format("zero.sss: ends early in row %d of the matrix", k);
    if (plat::compare_nocase(name, c.busname[k].str()) != 0)
      return plat::format("zero.sss: row %d is bus %s, the case's bus %d is %s", k, name.c_str(), k,
                          c.busname[k].c_str());
    label[k] = name;
    // All M entries have to be read, though just the diagonal is kept, or the next row would not
    // start at its name.
    for (int j = 1; j <= M; ++j) {
      Complex z;
      if (!in.entry(z)) return plat::format("zero.sss: entry %d of row %d is not (real imag)", j, k);
      if (!z.is_zero()) all_zero = false;
      if (j == k) Z0[k] = z;
    }
  }
  if (all_zero) return "zero.sss: its matrix was never computed (all entries are 0)";
  return {};
}

FaultCurrents fault_currents(Complex Z1, Complex Z0, float S, float V) {
  const double sqrt3 = std::sqrt(3.0);
  const std::optional<float> I3 = fault_kA(S, V, Z1, sqrt3);
  // The sqrt3 of the line-to-line formula cancels the one in the base current, leaving 2 as the
  // divisor. By the formulas above, S = 1e8 VA, V = 100 kV and Z1 = 10 percent give I3 = 5.77 kA
  // and ILL = 5 kA.
  const std::optional<float> ILL = fault_kA(S, V, Z1, 2.0);
  const std::optional<float> ILG = fault_kA(S, V, Z0 + Complex(2.0) * Z1, sqrt3, 3.0);
  // All or nothing: if one current is missing, the bus gets none of the three.
  if (!I3 || !ILL || !ILG) return {};
  return {*I3, *ILL, *ILG, true};
}

// Works from the Zbus diagonal, Sbase and Vnominal, which must be set before the call. c is
// written only after zero.sss has been accepted, so Declined and Refused leave it as it was.
FaultStep unbalanced(ZbusCase& c) {
  plat::clrscr();
  loadflow::clearlineat(1, 1);
  plat::cputs("The zero sequence impedance file zero.sss must exist. Does it? y/n : ");
  const int key = plat::getch();
  if (key != 'y' && key != 'Y') return FaultStep::Declined;

  const std::optional<std::string> text = plat::read_text("zero.sss");
  std::string why = text ? std::string() : "Zero sequence file missing: no unbalanced fault currents.\n";
  ZeroSequence Z0;
  ZeroLabels label;
  if (text) why = read_zero_sequence(*text, c, Z0, label);
  if (!why.empty()) {
    plat::tprintf("No fault currents: %s\n", why.c_str());
    plat::cprintf("\r\n %s\r\n Hit any key to save the case without fault currents.", why.c_str());
    plat::getch();
    return FaultStep::Refused;
  }
  for (int k = 1; k <= c.NBUSES; ++k)
    plat::cprintf("\r\n Z0 %s = %7.5f %7.5f\n", label[k].c_str(), Z0[k].re, Z0[k].im);

  plat::cputs(
      "\r\n   Line-to-Line and Line-to-Ground Fault Currents       \r\n"
      " -----------------------------------------------------------------------------\r\n");
  plat::textcolor(plat::LIGHTGREEN);
  plat::textbackground(plat::BLUE);
  for (int k = 1; k <= c.NBUSES; ++k) {
    // f refers to the entry in c, so the currents shown are the ones stored.
    FaultCurrents& f = c.fault[k] = fault_currents(c.Zbus(k, k), Z0[k], c.Sbase, c.Vnominal);
    if (f.computed)
      plat::cprintf("\r\n %10s  3-phase  I= %8.4f KA,  L-L = %8.4f kA,  L-G = %8.4f kA\r\n",
                    c.busname[k].c_str(), f.I3, f.ILL, f.ILG);
    else
      plat::cprintf("\r\n %10s  no fault currents: %s\r\n", c.busname[k].c_str(),
                    c.Zbus(k, k).is_zero() ? "its Zbus diagonal is 0 (a series resonance)"
                                           : "they are not finite numbers");
    plat::cputs(kRule);
    plat::cputs("\r\n Enter anything on the keyboard to see the next bus :\r\n ");
    plat::getch();
  }
  // Set even when some buses have no currents; whether a bus has them is told by its own computed
  // flag.
  c.faults = true;
  plat::tputs("Return from unbalanced\n");
  return FaultStep::Computed;
}

}  // namespace reduction
