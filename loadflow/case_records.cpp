/*
 * Turns each kind of case record into fields and back. A reader first tells the FieldReader which
 * record it is in, so that a refusal can name it, then takes the fields strictly in file order,
 * because each call moves on through the text. The checks refuse values that would change meaning
 * when written with the writers' fixed decimals, or leave single precision when converted to W or
 * p.u.
 */
#include "loadflow/case_records.h"

#include <cstdlib>
#include <string>

#include "platform/text.h"

namespace loadflow {

namespace {

std::string numbered(const char* record, int i) {
  return std::string(record) + " " + std::to_string(i);
}

CaseName read_name(plat::FieldReader& in, const char* field, int length) {
  return CaseName(in.word(field, static_cast<std::size_t>(length)));
}

// A bus name and two numbers: the layout of injection records and shunt elements.
void read_bus_pair(plat::FieldReader& in, std::string record, const Capacity& cap, CaseName& bus,
                   const char* first, float& a, const char* second, float& b) {
  // Set before the first field is read, so that a refusal names this record and not the one
  // before.
  in.record(std::move(record));
  bus = read_name(in, "bus name", cap.injection_name_length);
  a = in.real(first);
  b = in.real(second);
}

}  // namespace

CaseHeader read_case_header(plat::FieldReader& in, const Capacity& cap) {
  in.record("case header");
  CaseHeader h;
  // Bounded here because callers loop to Liin over tables of limited size; Trin is taken as it
  // stands.
  h.Liin = in.integer_in("Liin", 0, cap.lines);
  h.Trin = in.integer("Trin");
  return h;
}

LineRecord read_line_record(plat::FieldReader& in, int i, const Capacity& cap, LintypeCheck lintypes) {
  // The index i only names the record in messages; the line number in the file is not compared
  // with it.
  in.record(numbered("line record", i));
  LineRecord r;
  r.number = in.integer("line number");
  r.Linename = read_name(in, "line name", cap.name_length);
  r.code = in.integer("line code");
  r.Pin = in.real("Pin");
  r.Qin = in.real("Qin");
  r.Pout = in.real("Pout");
  r.Qout = in.real("Qout");
  r.frombus = read_name(in, "from bus", cap.name_length);
  r.tobus = read_name(in, "to bus", cap.name_length);
  r.R = in.real("R");
  r.X = in.real("X");
  r.Y = in.real("Y");
  // An unknown type is refused unless the caller asked for LintypeCheck::Any.
  r.LINTYPE = lintypes == LintypeCheck::Known ? in.integer_in("LINTYPE", 0, 2) : in.integer("LINTYPE");
  r.Vfrom = in.real("Vfrom");
  r.Vto = in.real("Vto");
  // Saved again, such a line would come back as a jumper (R = X = 0) or a transformer
  // without admittance (1 / alpha^2 of a tap of 0), which the next reader takes for
  // another network or refuses.
  if ((r.R != 0 || r.X != 0) && line_field_written_as_zero(r.R) && line_field_written_as_zero(r.X))
    in.fail("R, X", "written as 0.000 0.000 but not 0: a saved case would make it a jumper");
  // Unlike R and X, an exact 0 is refused too: a tap of 0 and one of 0.0004 are both written as
  // 0.000.
  if (r.LINTYPE == 2 && line_field_written_as_zero(r.Y))
    in.fail("Y", "a tap written as 0.000 gives the transformer no admittance");
  return r;
}

BaseRecord read_base_record(plat::FieldReader& in, const Capacity& cap, BaseCount count) {
  // Both layouts share the same four fields; the flag changes only the names used in messages.
  const bool shunts = count == BaseCount::ShuntElements;
  in.record("base record");
  BaseRecord b;
  b.Nslk = in.integer(shunts ? "MODE" : "Nslk");
  b.Ninj = in.integer_in(shunts ? "shunt elements" : "Ninj", 0, cap.injections);
  b.Vnominal = in.real("Vnominal");
  b.Sbase = in.real("Sbase");
  return b;
}

bool line_field_written_as_zero(float v) {
  // Formatting and parsing back leaves the rounding to printf: 0.0004 becomes 0.000 and counts as
  // zero, 0.0006 becomes 0.001 and does not. A small negative gives -0.000, which also equals 0.
  // The format must stay that of R, X and Y in write_line_record.
  return std::strtod(plat::format("%6.3f", v).c_str(), nullptr) == 0.0;
}

std::string base_refusal(double v, const char* unit) {
  // As 32-bit reals: a file's 0.01 is the float nearest to it, a little below.
  constexpr double kLeastBase = 0.01f, kGreatestBase = 1e30f;
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // as well.
  if (!(v >= kLeastBase)) return std::string("must be at least 0.01 ") + unit;
  if (!(v <= kGreatestBase)) return std::string("must be at most 1e30 ") + unit;
  return {};
}

std::string typed_bases_refusal(double Sbase_VA, double Vnominal_kV) {
  // Sbase is tested first and only one reason is returned: for an Sbase of 0 it is "Sbase must be
  // at least 0.01 VA."
  if (std::string why = base_refusal(Sbase_VA, "VA"); !why.empty()) return "Sbase " + why + ".";
  if (std::string why = base_refusal(Vnominal_kV, "kV"); !why.empty()) return "Vnominal " + why + ".";
  return {};
}

void check_bases(plat::FieldReader& in, const BaseRecord& b) {
  in.record("base record");
  if (std::string why = base_refusal(b.Vnominal, "kV"); !why.empty()) in.fail("Vnominal", why);
  if (std::string why = base_refusal(b.Sbase, "VA"); !why.empty()) in.fail("Sbase", why);
}

bool fits_in_W(double MW) {
  // The product is formed in double: 5e32 MW gives 5e38 W, which can still be compared, where a
  // float would already be infinite.
  return plat::within_float_limit(MW * 1e6);
}

void check_in_W(plat::FieldReader& in, float MW, const char* field) {
  if (!fits_in_W(MW)) in.fail(field, "out of range in W");
}

void check_end_voltages(plat::FieldReader& in, int i, const LineRecord& r, float Vnominal) {
  // The reader has moved on to the base record by the time this runs, so the line record is named
  // again for the message.
  in.record(numbered("line record", i));
  // Vnominal must have passed check_bases, since it is the divisor. Dividing in double keeps the
  // quotient finite: 1e38 kV over 0.01 kV is 1e40, beyond a float.
  for (auto [kV, field] : {std::pair{r.Vfrom, "Vfrom"}, std::pair{r.Vto, "Vto"}})
    if (!plat::within_float_limit(kV / double{Vnominal})) in.fail(field, "out of range in p.u. of Vnominal");
}

InjectionRecord read_injection_record(plat::FieldReader& in, int k, const Capacity& cap) {
  InjectionRecord r;
  read_bus_pair(in, numbered("injection record", k), cap, r.bus, "P", r.P, "Q", r.Q);
  return r;
}

ShuntElement read_shunt_element(plat::FieldReader& in, int k, const Capacity& cap) {
  ShuntElement e;
  read_bus_pair(in, numbered("shunt element", k), cap, e.bus, "R", e.R, "X", e.X);
  return e;
}

EndBuses number_record_ends(plat::FieldReader& in, BusTable<CaseName>& names, int& n, const Capacity& cap,
                            const LineRecord& r, const std::function<void(LineEnd, int)>& on_new) {
  EndBuses ends;
  // The caller keeps names and n from one record to the next, starting with n = 0, so a bus met
  // again keeps its number and takes no new room. A result means the table is full and tells which
  // end did not fit.
  if (auto full = find_or_add_buses(names, n, cap.buses, r.frombus, r.tobus, ends, on_new))
    in.fail(*full == LineEnd::From ? "from bus" : "to bus",
            "a bus beyond the " + std::to_string(cap.buses) + " a case can hold");
  return ends;
}

void write_case_header(plat::TextFile& f, const CaseHeader& h) {
  f.printf("%3d %3d\n", h.Liin, h.Trin);
}

void write_line_record(plat::TextFile& f, const LineRecord& r) {
  // The widths are minimums: a long number widens its column, and the blanks between still
  // separate the fields. Three decimals are kept, so 12.3456 comes back as 12.346.
  f.printf("%3d %s  %3d   %6.3f %6.3f   %6.3f %6.3f  %s %s %6.3f %6.3f %6.3f %3d %7.3f %7.3f\n", r.number,
           r.Linename.c_str(), r.code, r.Pin, r.Qin, r.Pout, r.Qout, r.frombus.c_str(), r.tobus.c_str(), r.R,
           r.X, r.Y, r.LINTYPE, r.Vfrom, r.Vto);
}

void write_base_record(plat::TextFile& f, const BaseRecord& b) {
  // An Sbase of 1e8 overruns its seven columns and is written in full as 100000000.00.
  f.printf("%3d %3d %7.2f %7.2f\n", b.Nslk, b.Ninj, b.Vnominal, b.Sbase);
}

void write_injection_record(plat::TextFile& f, const InjectionRecord& r, int name_width) {
  // The star takes the column width from name_width.
  f.printf("%*s %7.4f %7.4f\n", name_width, r.bus.c_str(), r.P, r.Q);
}

void write_shunt_element(plat::TextFile& f, const ShuntElement& e) {
  f.printf("%s %7.4f %7.4f\n", e.bus.c_str(), e.R, e.X);
}

void ResultsSection::line_end(plat::TextFile& f, int i, const CaseName& bus, int at, int other, double P,
                              double Q) const {
  // The label reads Pin,Qin for either end, so for the to end the caller swaps at and other and
  // passes that end's flow.
  f.printf("%2d %s %s from =%2d to %2d p.u. Pin,Qin = %7.4f %7.4f\n", i, end_word, bus.c_str(), at, other, P,
           Q);
}

void ResultsSection::slack_and_losses(plat::TextFile& f, double Pslack, double Qslack, double Ploss,
                                      double Qloss) const {
  f.printf("Slack bus inj = %7.4f MW %7.4f MVAR, Network Losses = %7.4f %7.4f%s\n", Pslack, Qslack, Ploss,
           Qloss, loss_tail);
}

void ResultsSection::bus_voltage(plat::TextFile& f, const CaseName& bus, double V, double angle_deg) const {
  // The angle is printed as passed, so a caller holding radians converts first.
  f.printf(" Bus %*s V= %7.4f p.u., angle = %7.5f deg.\n", bus_name_width, bus.c_str(), V, angle_deg);
}

}  // namespace loadflow
