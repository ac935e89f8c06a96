/*
 * Turns zbus.sss into a ZbusCase and back. Reading goes header, lines, base record, bus-to-ground
 * elements, and checks each record as it arrives, so a bad one ends the program at its own place
 * in the file. Writing uses the same order through one routine shared by the built-in example and
 * by saves. A save appends a results section after the elements, which the reader never reaches.
 * The two zero-impedance tests here also serve the dialogues, so that typed values meet the same
 * rule as values read.
 */
#include "reduction/zbus_case_file.h"

#include <cstdlib>

#include "loadflow/case_records.h"
#include "loadflow/percent_to_pu.h"
#include "platform/console.h"
#include "reduction/findbusses_zbus.h"
#include "reduction/zbus_pages.h"

namespace reduction {

namespace {

using loadflow::LineRecord;

constexpr const char* kFile = "zbus.sss";

// Gathers line i from the case's parallel tables, the reverse of the copying in read_zbus_case. A
// field added to one must be added to the other, or a save loses it.
LineRecord line_record(const ZbusCase& c, int i) {
  LineRecord r;
  r.number = r.code = i;
  r.Linename = c.Linename[i];
  r.Pin = c.PinMW[i], r.Qin = c.QinMW[i], r.Pout = c.PoutMW[i], r.Qout = c.QoutMW[i];
  r.frombus = c.frombus[i];
  r.tobus = c.tobus[i];
  r.R = c.R100[i], r.X = c.X100[i], r.Y = c.Y100[i];
  r.LINTYPE = c.LINTYPE[i];
  r.Vfrom = c.Vfrom[i], r.Vto = c.Vto[i];
  return r;
}

// The order must match read_zbus_case. In the base record the first field carries the line-model
// selector, which comes back as Nslk, and the second the element count, which comes back as Ninj.
void write_records(plat::TextFile& f, const ZbusCase& c) {
  loadflow::write_case_header(f, {c.Liin, c.Trin});
  for (int i = 1; i <= c.Liin; ++i) loadflow::write_line_record(f, line_record(c, i));
  loadflow::write_base_record(f, {2, c.Nshunt, c.Vnominal, c.Sbase});
  for (int k = 1; k <= c.Nshunt; ++k) loadflow::write_shunt_element(f, c.shunt[k]);
}

// Judges the value after rounding to its printed form: with "%7.4f", 0.00004 prints as 0.0000 and
// counts as zero, while 0.00006 prints as 0.0001 and does not. A printed "-0.0000" counts as zero
// too.
bool prints_as_zero(const char* fmt, float v) {
  return std::strtod(plat::format(fmt, v).c_str(), nullptr) == 0.0;
}

}  // namespace

// Both parts must vanish: R = 0 with X = 3, as in the example's first line, is a valid line.
bool line_without_impedance(float R, float X) {
  return loadflow::line_field_written_as_zero(R) && loadflow::line_field_written_as_zero(X);
}
bool element_without_impedance(float R, float X) {
  return prints_as_zero("%7.4f", R) && prints_as_zero("%7.4f", X);
}

// Fills an ordinary case and sends it through write_records, so the example follows the layout of
// a save. Voltages are per unit on 138 kV: 140 / 138 gives about 1.0145.
void write_zbus_example(plat::TextFile& f) {
  ZbusCase c;
  c.Liin = 2;
  const float V1 = 140.0f / 138, V2 = 141.9f / 138, V3 = 140.7f / 138;
  auto line = [&c](int i, const char* name, float P1, float Q1, float P2, float Q2, const char* from,
                   const char* to, float X, float Vf, float Vt) {
    c.Linename[i] = name;
    c.PinMW[i] = P1, c.QinMW[i] = Q1, c.PoutMW[i] = P2, c.QoutMW[i] = Q2;
    c.frombus[i] = from;
    c.tobus[i] = to;
    c.R100[i] = 0, c.X100[i] = X, c.Y100[i] = 0;
    c.LINTYPE[i] = 1;
    c.Vfrom[i] = Vf, c.Vto[i] = Vt;
  };
  line(1, "LINE13", 0, 0, -29.5f, 9.5f, "BUS1", "BUS3", 3, V1, V2);
  line(2, "LINE32", -10.6f, 15.1f, 10.9f, -15.5f, "BUS3", "BUS2", 4, 0, V3);
  c.Nshunt = 3;
  c.shunt[1] = {"BUS1", 3.8462f, 19.2308f};
  c.shunt[2] = {"BUS2", 1.1187f, 14.9161f};
  c.shunt[3] = {"BUS3", 300, 0};
  c.Vnominal = 138;
  c.Sbase = 1e8f;
  write_records(f, c);
}

void read_zbus_case(ZbusCase& c, const std::string& text) {
  plat::FieldReader in(text, kFile);
  const loadflow::CaseHeader h = loadflow::read_case_header(in, kZbusCapacity);
  c.Trin = h.Trin;
  plat::tprintf("from zbus.sss Liin = %d Trin = %d\n", h.Liin, h.Trin);
  // The counts grow record by record, so that the bus count sees only what was read.
  c.Liin = 0;
  for (int i = 1; i <= h.Liin; ++i) {
    const LineRecord r = loadflow::read_line_record(in, i, kZbusCapacity);
    // A phase shifter has no admittance here; a line without impedance has none at all.
    if (r.LINTYPE != 1 && r.LINTYPE != 2)
      in.fail("LINTYPE", "these programs take 1 (line) or 2 (transformer)");
    if (line_without_impedance(r.R, r.X)) in.fail("X", "R = X = 0 gives the line no admittance");
    c.Linename[i] = r.Linename;
    c.PinMW[i] = r.Pin, c.QinMW[i] = r.Qin, c.PoutMW[i] = r.Pout, c.QoutMW[i] = r.Qout;
    c.frombus[i] = r.frombus;
    c.tobus[i] = r.tobus;
    loadflow::set_line_percent(c, i, r.R, r.X, r.Y, r.LINTYPE);
    c.LINTYPE[i] = r.LINTYPE;
    c.Vfrom[i] = r.Vfrom, c.Vto[i] = r.Vto;
    c.Liin = i;
    plat::tprintf("from zbus.sss %d %s %5.2f  %5.2f  %5.2f  %5.2f %s    %s  %5.4f   %5.4f  %5.4f %5.4f\n",
                  r.LINTYPE, r.Linename.c_str(), r.Pin, r.Qin, r.Pout, r.Qout, r.frombus.c_str(),
                  r.tobus.c_str(), r.R, r.X, r.Y, r.Vto);
    // Counting after each line makes the failure fall on the record that brings in the tenth bus.
    if (count_buses(c) > kZbusBuses)
      in.fail("to bus", plat::format("a bus beyond the %d a case can hold", kZbusBuses));
  }
  const loadflow::BaseRecord b =
      loadflow::read_base_record(in, kZbusCapacity, loadflow::BaseCount::ShuntElements);
  loadflow::check_bases(in, b);
  c.MODE = b.Nslk;
  c.Vnominal = b.Vnominal;
  c.Sbase = b.Sbase;
  plat::tprintf("from zbus.sss MODE = %d\n", c.MODE);
  c.Nshunt = 0;
  for (int k = 1; k <= b.Ninj; ++k) {
    c.shunt[k] = loadflow::read_shunt_element(in, k, kZbusCapacity);
    // The count is raised before the bus check, so that the check includes element k and its bus.
    c.Nshunt = k;
    if (element_without_impedance(c.shunt[k].R, c.shunt[k].X))
      in.fail("X", "R = X = 0 gives the element no admittance");
    if (count_buses(c) > kZbusBuses)
      in.fail("bus", plat::format("a bus beyond the %d a case can hold", kZbusBuses));
  }
  plat::tprintf("from zbus.sss shunt elements = %d at bus %10s\n", c.Nshunt,
                c.Nshunt > 0 ? c.shunt[1].bus.c_str() : "");
  // The file's own MODE is only traced. A file holding another value is therefore saved with 2.
  c.MODE = 2;
}

void save_zbus_case(plat::TextFile& f, const ZbusCase& c, const ZbusVariant& v) {
  write_records(f, c);
  write_zbus_results(f, c, v);
}

}  // namespace reduction
