// The records of a network case file, read and written field by field. Every network
// program reads and writes its case through these; its own reader converts units,
// numbers the buses and writes its trace lines on top.
//
// The layout, one record per line, fields separated by blanks:
//   CaseHeader        Liin Trin
//   LineRecord        Liin of them, 15 fields
//   BaseRecord        Nslk Ninj Vnominal Sbase (the zbus case: MODE and its shunt elements)
//   InjectionRecord   Ninj of them: bus P Q (MW, MVAR); or ShuntElement: bus R X (percent)
//   results section   the program's own lines, never read back
#pragma once

#include "loadflow/find_or_add_buses.h"
#include "loadflow/network_case.h"
#include "platform/files.h"

namespace loadflow {

struct CaseHeader {
  int Liin = 0;  // line records that follow
  int Trin = 0;  // transformers among them
};

// One line, transformer or phase shifter, its 15 fields as they stand in the file.
struct LineRecord {
  int number = 0;  // the record's position when written
  CaseName Linename;
  int code = 0;                                // the line number, or a regulated-bus marker 98 / 99
  float Pin = 0, Qin = 0, Pout = 0, Qout = 0;  // MW, MVAR entering the line at each end
  CaseName frombus, tobus;
  float R = 0, X = 0;  // percent on the system base
  float Y = 0;         // LINTYPE 1: total charging, percent; 2: tap ratio; 0: phase shift, degrees
  int LINTYPE = 1;
  float Vfrom = 0, Vto = 0;  // kV
};

struct BaseRecord {
  int Nslk = 0;        // the slack's position among the injection records; MODE in the zbus case
  int Ninj = 0;        // injection records (shunt elements) that follow
  float Vnominal = 0;  // kV
  float Sbase = 0;     // VA
};

struct InjectionRecord {
  CaseName bus;
  float P = 0, Q = 0;  // MW, MVAR injected into the network
};

// A bus-to-ground impedance of the zbus case, in the place of an injection record.
struct ShuntElement {
  CaseName bus;
  float R = 0, X = 0;  // percent on the system base
};

// What the BaseRecord's second field counts, and so what follows it.
enum class BaseCount { Injections, ShuntElements };
// Whether a line record's LINTYPE must be one of 0, 1, 2 or may be any number.
enum class LintypeCheck { Known, Any };

// ---- reading: each refuses a field that does not fit with one line naming the file, the
// record and the field (plat::FileFormatError) ----

// Liin within the capacity's lines.
CaseHeader read_case_header(plat::FieldReader& in, const Capacity& cap);
// Line record i; names within the capacity's name length.
LineRecord read_line_record(plat::FieldReader& in, int i, const Capacity& cap,
                            LintypeCheck lintypes = LintypeCheck::Known);
// The count within the capacity's injections.
BaseRecord read_base_record(plat::FieldReader& in, const Capacity& cap,
                            BaseCount count = BaseCount::Injections);
InjectionRecord read_injection_record(plat::FieldReader& in, int k, const Capacity& cap);
ShuntElement read_shunt_element(plat::FieldReader& in, int k, const Capacity& cap);

// ---- what a record may hold so that every program reads it back as it was meant ----

// Whether a line record field (R, X, Y: "%6.3f") is written as 0.000 (or -0.000).
bool line_field_written_as_zero(float v);

// The bases of a case, Sbase in VA and Vnominal in kV: at least 0.01, which the base
// record's two decimals still write above 0, and at most 1e30, so that p.u. values of
// many times the base stay finite in W, var and kV. The reason a value is refused
// ("must be at least 0.01 kV"), or "" when it may stand.
std::string base_refusal(double v, const char* unit);
// The same for typed bases: the reason, naming the base, or "" when both may stand.
std::string typed_bases_refusal(double Sbase_VA, double Vnominal_kV);
// Refuses, through `in`, a base record whose Vnominal or Sbase may not stand.
void check_bases(plat::FieldReader& in, const BaseRecord& b);

// Whether a flow or injection in MW (MVAR) fits the programs that hold it in W (var):
// at most 3.4e32 MW.
bool fits_in_W(double MW);
// Refuses, through `in`, one that does not.
void check_in_W(plat::FieldReader& in, float MW, const char* field);

// Refuses, through `in`, a line end of record i whose kV are beyond single precision in
// p.u. of Vnominal.
void check_end_voltages(plat::FieldReader& in, int i, const LineRecord& r, float Vnominal);

// Numbers the two end buses of the line record just read (find_or_add_buses) and
// refuses, naming the end, a bus beyond the capacity's buses.
EndBuses number_record_ends(plat::FieldReader& in, BusTable<CaseName>& names, int& n, const Capacity& cap,
                            const LineRecord& r, const std::function<void(LineEnd, int)>& on_new = {});

// ---- writing ----

void write_case_header(plat::TextFile& f, const CaseHeader& h);
void write_line_record(plat::TextFile& f, const LineRecord& r);
void write_base_record(plat::TextFile& f, const BaseRecord& b);
// name_width 0 writes the bare name; a width right-aligns it in that many columns.
void write_injection_record(plat::TextFile& f, const InjectionRecord& r, int name_width = 0);
void write_shunt_element(plat::TextFile& f, const ShuntElement& e);

// The results-section lines that the power-flow programs share; each program picks its
// words. Values are written as passed (p.u. or MW as the program holds them).
struct ResultsSection {
  const char* end_word = "Bus";  // "Bus" (pflow, pflowpq) or "line" (dcarea, dcflow, reiloss, snapedit)
  const char* loss_tail = " M";  // after the losses: " M", or "" (dcarea, dcflow)
  int bus_name_width = 10;       // of the bus voltage lines; 0: the bare name (dcarea, dcflow)

  // "%2d Bus %s from =%2d to %2d p.u. Pin,Qin = %7.4f %7.4f": line i seen from one end.
  void line_end(plat::TextFile& f, int i, const CaseName& bus, int at, int other, double P, double Q) const;
  void slack_and_losses(plat::TextFile& f, double Pslack, double Qslack, double Ploss, double Qloss) const;
  void bus_voltage(plat::TextFile& f, const CaseName& bus, double V, double angle_deg) const;
};

}  // namespace loadflow
