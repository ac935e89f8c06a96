/*
 * Reads, writes, checks and measures the line geometry record. read_line_case fills a LineCase in
 * the order write_line_case prints it, then has check_geometry judge the whole. That check runs
 * check_held twice, on the values held and on the rounded copy from as_saved, so the rounding
 * there has to match the formats of the Save record. wire_distances and wire_radius turn positions
 * and reactances into the feet that the formulas use, and the check measures with the same
 * distance functions and radius, so both see the same rounding.
 */
#include "linemodels/line_case.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/console.h"
#include "platform/text.h"

namespace linemodels {

void set_example_constants(LineCase& lc) {
  lc.rc = 0.0275f;
  lc.xa = 0.149f;
  lc.xpa = 0.0329f;
  lc.rs = 1.2021f;
  lc.xas = 0.707f;
  lc.xps = 0.1121f;
}

void set_example(LineCase& lc, Program p) {
  lc.dble = 1;
  set_example_constants(lc);
  lc.shield(1) = {26, 138};
  lc.shield(2) = {-26, 138};
  // The third shield is not in use with nshields = 2, but the record has room for three and its
  // position is written all the same.
  lc.shield(3) = p == Program::Impedance ? Complex(-20, 138) : Complex(0, 138);
  lc.phase(1, 1) = {26, 106};
  lc.phase(1, 2) = {-26, 106};
  lc.phase(2, 1) = {39, 74};
  lc.phase(2, 2) = {-39, 74};
  lc.phase(3, 1) = {28, 44};
  lc.phase(3, 2) = {-28, 44};
  // With their quotes the titles take 28 and 19 characters, so set_title leaves them whole in
  // fields of 29 and 19.
  lc.set_title(p == Program::Impedance ? "'Odrimexample2.5.1fromtext.'" : "'Example2.5.1check'");
  lc.second_word = "'N'";
  lc.nshields = 2;
  lc.last_number = 90;
}

// The three formats hold the same fields in the same order. Their first lines differ only in the
// blanks between numbers; coordinates get two decimals in Save and four in the others.
void write_line_case(plat::TextFile& f, const LineCase& lc, RecordFormat format) {
  switch (format) {
    case RecordFormat::ImpedanceFirst:
      f.printf("%d %7.4f  %7.4f  %7.4f  %7.4f %7.4f  %7.4f\n", lc.dble, lc.rc, lc.xa, lc.xpa, lc.rs, lc.xas,
               lc.xps);
      break;
    case RecordFormat::AdmittanceFirst:
      f.printf("%d %7.4f %7.4f %7.4f %7.4f %7.4f  %7.4f\n", lc.dble, lc.rc, lc.xa, lc.xpa, lc.rs, lc.xas,
               lc.xps);
      break;
    case RecordFormat::Save:
      f.printf("%d %7.4f %7.4f %7.4f %7.4f %7.4f %7.4f\n", lc.dble, lc.rc, lc.xa, lc.xpa, lc.rs, lc.xas,
               lc.xps);
      break;
  }
  const Complex s1 = lc.shield(1), s2 = lc.shield(2), s3 = lc.shield(3);
  // as_saved imitates these two decimals. A change of precision here needs the same change in
  // saved_coordinate, or the check would test other values than the file receives.
  if (format == RecordFormat::Save) {
    f.printf("%7.2f  %7.2f  %7.2f  %7.2f %7.2f  %7.2f\n", s1.re, s1.im, s2.re, s2.im, s3.re, s3.im);
    for (int p = 1; p <= 3; ++p)
      f.printf("%7.2f  %7.2f  %7.2f  %7.2f\n", lc.phase(p, 1).re, lc.phase(p, 1).im, lc.phase(p, 2).re,
               lc.phase(p, 2).im);
  } else {
    f.printf("%7.4f  %7.4f  %7.4f  %7.4f %7.4f  %7.4f\n", s1.re, s1.im, s2.re, s2.im, s3.re, s3.im);
    for (int p = 1; p <= 3; ++p)
      f.printf("%7.4f  %7.4f  %7.4f  %7.4f\n", lc.phase(p, 1).re, lc.phase(p, 1).im, lc.phase(p, 2).re,
               lc.phase(p, 2).im);
  }
  f.printf("%s  %s  %d  %d\n", lc.title.c_str(), lc.second_word.c_str(), lc.nshields, lc.last_number);
}

// The program chooses only the blanks in the heading. The rows are real and imaginary pairs, and
// the record's last line is repeated as the end of the block.
void write_result012(plat::TextFile& f, const LineCase& lc, const Sequence012& r, Program p) {
  if (p == Program::Impedance)
    f.printf("%d=dble    main circuit 0, 1, 2\n", lc.dble);
  else
    f.printf("%d=dble main circuit 0, 1, 2\n", lc.dble);
  for (int i = 1; i <= 3; ++i)
    f.printf("%7.4f  %7.4f  %7.4f  %7.4f  %7.4f  %7.4f\n", r.re[i][1], r.im[i][1], r.re[i][2], r.im[i][2],
             r.re[i][3], r.im[i][3]);
  f.printf("%s  %s  %d  %d\n", lc.title.c_str(), lc.second_word.c_str(), lc.nshields, lc.last_number);
}

// ---- reading ---------------------------------------------------------------------------------
namespace {

// Index 0 is filler, so that phases count from 1 as in LineCase::phase.
const char* const phase_letter[4] = {"", "a", "b", "c"};

struct CoordinateFields {
  const char *x, *y;
};
// The same names serve the reader and the geometry faults, so a bad number and a refused position
// point to a field in the same words.
const CoordinateFields shield_fields[4] = {{"", ""}, {"S1 x", "S1 y"}, {"S2 x", "S2 y"}, {"S3 x", "S3 y"}};
const CoordinateFields phase_fields[4][3] = {{},
                                             {{}, {"a x", "a y"}, {"a' x", "a' y"}},
                                             {{}, {"b x", "b y"}, {"b' x", "b' y"}},
                                             {{}, {"c x", "c y"}, {"c' x", "c' y"}}};

Complex read_point(plat::FieldReader& rd, const CoordinateFields& f) {
  // 32-bit in the file, held in double precision
  const float x = rd.real(f.x);
  const float y = rd.real(f.y);
  return {x, y};
}

}  // namespace

// Values go into lc as they are read, so a record refused at the end has already overwritten it.
void read_line_case(plat::FieldReader& rd, LineCase& lc, Program p) {
  rd.record("line 1");
  lc.dble = static_cast<short>(rd.integer("dble"));
  lc.rc = rd.real("rc");
  lc.xa = rd.real("xa");
  lc.xpa = rd.real("xpa");
  lc.rs = rd.real("rs");
  lc.xas = rd.real("xas");
  lc.xps = rd.real("xps");
  rd.record("line 2");
  for (int k = 1; k <= 3; ++k) lc.shield(k) = read_point(rd, shield_fields[k]);
  for (int ph = 1; ph <= 3; ++ph) {
    rd.record("line " + std::to_string(ph + 2));
    for (int circuit = 1; circuit <= 2; ++circuit)
      lc.phase(ph, circuit) = read_point(rd, phase_fields[ph][circuit]);
  }
  rd.record("line 6");
  lc.set_title(rd.word("title", std::string::npos));
  rd.name(lc.second_word, "second word");
  lc.nshields = static_cast<short>(rd.integer_in("nshields", 0, 3));
  lc.last_number = static_cast<short>(rd.integer("last number"));
  if (std::optional<GeometryFault> fault = check_geometry(lc, p)) {
    rd.record("line " + std::to_string(fault->line));
    rd.fail(fault->field.c_str(), fault->reason);
  }
}

// ---- geometry --------------------------------------------------------------------------------
float distance(Complex p, Complex q) {
  // For a (26, 106) and b (39, 74) the differences are -13 and 32, and the distance is sqrt(1193),
  // about 34.54 feet.
  const float dx = static_cast<float>(p.re - q.re);
  const float dy = static_cast<float>(p.im - q.im);
  // Squares and sum are formed in double, where the square of a large float difference does not
  // overflow.
  return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

float partner_distance(Complex p, Complex primed) {
  // whole feet, as the 16-bit integer it was held in; trunc keeps the sign-free
  // difference exact where a 16-bit conversion would wrap
  return static_cast<float>(std::trunc(std::fabs(p.re - primed.re)));
}

WireDistances wire_distances(const LineCase& lc) {
  WireDistances d;
  const Complex a = lc.phase(1, 1), b = lc.phase(2, 1), c = lc.phase(3, 1);
  const Complex ap = lc.phase(1, 2), bp = lc.phase(2, 2), cp = lc.phase(3, 2);
  d.ab = distance(a, b);
  d.ac = distance(a, c);
  d.bc = distance(b, c);
  // A single circuit leaves these six at zero, so they must not reach a logarithm.
  if (lc.dble > 0) {
    // a conductor and its own partner are taken level, whole feet apart
    d.aap = partner_distance(a, ap);
    d.abp = distance(a, bp);
    d.acp = distance(a, cp);
    d.bbp = partner_distance(b, bp);
    d.bcp = distance(b, cp);
    d.ccp = partner_distance(c, cp);
  }
  // Shields beyond nshields are measured too, but check_held does not look at them and their
  // distance may be zero. Users of S have to stop at nshields.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) d.S[i][j] = distance(lc.phase(i, 1), lc.shield(j));
  if (lc.nshields > 1) d.S12 = distance(lc.shield(1), lc.shield(2));
  if (lc.nshields > 2) {
    d.S13 = distance(lc.shield(1), lc.shield(3));
    d.S23 = distance(lc.shield(2), lc.shield(3));
  }
  return d;
}

namespace {

constexpr double reactance_per_decade = 0.0683;  // megohm-miles per decade of radius

// The radius exponent as the formula rounds it; beyond +-37 decades the radius (and
// its reciprocal) leaves the range of a 32-bit float.
bool radius_fits(float xp) {
  // The limit corresponds to |xp| of about 2.527. A value that is not a number fails the
  // comparison and is refused as well.
  return std::fabs(xp / reactance_per_decade) <= 37.0;
}

}  // namespace

// A reactance of 0 gives a radius of 1 foot, and a larger one a thinner wire: 0.0329 gives q of
// about 0.4817 and a radius of about 0.330 feet.
float wire_radius(float xp) {
  const float q = static_cast<float>(xp / reactance_per_decade);
  return static_cast<float>(1.0 / std::pow(static_cast<double>(10.0f), static_cast<double>(q)));
}

namespace {

// A wire with what a fault message needs: its name, its record line and its field names. The
// fields pointer refers to the constant tables above, so it outlives the list.
struct Wire {
  Complex at;
  std::string name;  // "conductor a'", "shield #2"
  int line;
  const CoordinateFields* fields;
};

// Leaves out the second circuit of a single line and the shields beyond nshields, whose positions
// may then hold anything. Conductors come before shields, so a shield lying on a conductor is the
// one reported.
std::vector<Wire> wires_in_use(const LineCase& lc) {
  std::vector<Wire> w;
  const int circuits = lc.dble > 0 ? 2 : 1;
  for (int circuit = 1; circuit <= circuits; ++circuit)
    for (int ph = 1; ph <= 3; ++ph) {
      std::string label = std::string(phase_letter[ph]) + (circuit == 2 ? "'" : "");
      w.push_back({lc.phase(ph, circuit), "conductor " + label, ph + 2, &phase_fields[ph][circuit]});
    }
  for (int k = 1; k <= lc.nshields; ++k)
    w.push_back({lc.shield(k), "shield #" + std::to_string(k), 2, &shield_fields[k]});
  return w;
}

// The order matters: nshields is checked before it indexes the shields, the radii before
// wire_radius is called, and coinciding wires are refused before their distance becomes a divisor.
std::optional<GeometryFault> check_held(const LineCase& lc, Program p) {
  if (p == Program::Admittance && lc.dble < 0)
    return GeometryFault{1, "dble", "the double-hung flag must not be negative"};
  if (lc.nshields < 0 || lc.nshields > 3)
    return GeometryFault{6, "nshields", "shield wires must number 0, 1, 2 or 3"};
  if (!radius_fits(lc.xpa)) return GeometryFault{1, "xpa", "conductor capacitive reactance xpa out of range"};
  if (!radius_fits(lc.xps)) return GeometryFault{1, "xps", "shield capacitive reactance xps out of range"};
  const std::vector<Wire> w = wires_in_use(lc);
  // Written as a negation so that a height that is not a number is refused too.
  for (const Wire& x : w)
    if (!(x.at.im > 0.0)) return GeometryFault{x.line, x.fields->y, x.name + " must be above ground (y > 0)"};
  // Heights do not help here: a conductor straight above its partner has a partner_distance of 0,
  // as has one 0.9 feet to the side.
  if (lc.dble > 0)
    for (int ph = 1; ph <= 3; ++ph)
      if (partner_distance(lc.phase(ph, 1), lc.phase(ph, 2)) < 1.0f) {
        const std::string l = phase_letter[ph];
        return GeometryFault{ph + 2, l + " x, " + l + "' x",
                             "conductor " + l + " is under 1 foot horizontally from " + l + "'"};
      }
  for (std::size_t i = 0; i < w.size(); ++i)
    for (std::size_t j = i + 1; j < w.size(); ++j)
      if (distance(w[i].at, w[j].at) == 0.0f)
        return GeometryFault{w[j].line, std::string(w[j].fields->x) + ", " + w[j].fields->y,
                             w[i].name + " coincides with " + w[j].name};
  // Distances between wires, to their images below ground and to a wire's radius enter
  // the logarithms as quotients formed in single precision; one beyond its range would
  // make every result infinite or no number.
  const double r = std::min(wire_radius(lc.xpa), wire_radius(lc.xps));
  // j starts at i to include each wire with its own image. There D is twice the height, 212 feet
  // for a wire at 106, and d is the radius.
  for (std::size_t i = 0; i < w.size(); ++i)
    for (std::size_t j = i; j < w.size(); ++j) {
      const double D = distance(w[i].at, {w[j].at.re, -w[j].at.im});
      const double d = i == j ? r : distance(w[i].at, w[j].at);
      if (!plat::within_float_limit(D) || !plat::within_float_limit(D / d) ||
          !plat::within_float_limit(d / r))
        return GeometryFault{w[j].line, std::string(w[j].fields->x) + ", " + w[j].fields->y,
                             i == j
                                 ? w[i].name + " lies too high above ground for a case to hold"
                                 : w[i].name + " and " + w[j].name + " lie too far apart for a case to hold"};
    }
  return std::nullopt;
}

// Prints and parses as a save and the next start would: 26.126 becomes 26.13.
double saved_coordinate(double v) {
  return static_cast<float>(std::strtod(plat::format("%7.2f", v).c_str(), nullptr));
}
float saved_constant(float v) {
  return static_cast<float>(std::strtod(plat::format("%7.4f", v).c_str(), nullptr));
}

}  // namespace

LineCase as_saved(const LineCase& lc) {
  LineCase s = lc;
  // The pointers refer to the copy s, so the caller's record keeps its full precision.
  for (float* c : {&s.rc, &s.xa, &s.xpa, &s.rs, &s.xas, &s.xps}) *c = saved_constant(*c);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) {
      Complex& z = s.Position[r][c];
      z = {saved_coordinate(z.re), saved_coordinate(z.im)};
    }
  return s;
}

std::optional<GeometryFault> check_geometry(const LineCase& lc, Program p) {
  if (std::optional<GeometryFault> f = check_held(lc, p)) return f;
  // Rounding can spoil a case that passed: a height of 0.004 feet is above ground as held, but is
  // saved as 0.00 and refused here.
  return check_held(as_saved(lc), p);
}

}  // namespace linemodels
