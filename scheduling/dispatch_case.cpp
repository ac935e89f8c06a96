/*
 * Moves a dispatch case between the text of econ.sss and DispatchCase, and supplies the loss and
 * cost terms both solvers share. write_gencase and read_case must agree on the order of rows,
 * since these carry no labels and NUNITS in row 1 sets the length of the later ones. A solver
 * calls replace_zero_quadt once before iterating, then incremental_loss and unit_cost for each
 * unit in a pass.
 */
#include "scheduling/dispatch_case.h"

#include "platform/console.h"

namespace scheduling {

namespace {

// The formats passed in open with a space, so a value wider than its field still stands apart from
// the one before.
void write_row(plat::TextFile& f, const char* fmt, const UnitTable& t, int n) {
  for (int i = 1; i <= n; ++i) f.printf(fmt, static_cast<double>(t[i]));
  f.puts("\n");
}

void write_row(plat::TextFile& f, const UnitCount& t, int n) {
  for (int i = 1; i <= n; ++i) f.printf(" %8d", t[i]);
  f.puts("\n");
}

void read_row(plat::FieldReader& r, const char* record, const char* field, UnitTable& t, int n) {
  r.record(record);
  for (int i = 1; i <= n; ++i) t[i] = r.real(field);
}

void read_row(plat::FieldReader& r, const char* record, const char* field, UnitCount& t, int n) {
  r.record(record);
  for (int i = 1; i <= n; ++i) t[i] = r.integer(field);
}

}  // namespace

void write_gencase(plat::TextFile& f, const DispatchCase& c) {
  const int n = c.NUNITS;
  f.printf("%3d  %8.3f\n", n, static_cast<double>(c.Powdis));
  write_row(f, " %8.3f", c.Phigh, n);
  write_row(f, " %8.3f", c.Plow, n);
  write_row(f, " %8.3f", c.Ofset, n);
  write_row(f, " %8.3f", c.Uincr, n);
  // Five decimals let the 0.0001 set by replace_zero_quadt survive a save; the three used for
  // Uincr would make it 0.000.
  write_row(f, " %9.5f", c.Quadt, n);
  write_row(f, c.minup, n);
  write_row(f, c.mindn, n);
  write_row(f, c.tcold, n);
  write_row(f, " %8.3f", c.hstrt, n);
  write_row(f, " %8.3f", c.cstrt, n);
  for (int i = 1; i <= n; ++i) write_row(f, " %10.9f", c.Bmatrix[i], n);
}

// read_case stops after the loss-coefficient rows, so the solution lines added here are not read
// back and a reload starts from Phigh again.
void write_case(plat::TextFile& f, const DispatchCase& c) {
  write_gencase(f, c);
  f.printf("Cost = $%8.3f  Lambda = %8.3f for %8.3f MW\n", static_cast<double>(c.total_cost),
           static_cast<double>(c.lamb), static_cast<double>(c.Powdis));
  f.puts("Generator dispatch powers are:\n");
  write_row(f, " %8.3f", c.PN, c.NUNITS);
}

DispatchCase base_case() {
  DispatchCase c;
  c.NUNITS = 2;
  c.Powdis = 108.125f;
  c.Phigh = {50, 100};
  c.Plow = {0, 0};
  c.Ofset = {0, 0};
  c.Uincr = {8.644f, 7.552f};
  c.Quadt = {0.10707f, 0.01416f};
  c.hstrt = {150, 170};
  c.cstrt = {350, 400};
  c.Bmatrix[1] = {0.0001036f, 0.0016499f};
  c.Bmatrix[2] = {-0.0015451f, 0.0000567f};
  return c;
}

void read_case(const std::string& text, DispatchCase& c) {
  plat::FieldReader r(text, CASE_FILE);
  r.record("row 1");
  // The bound matters because NUNITS is the loop limit and table index from here on.
  c.NUNITS = r.integer_in("NUNITS (units, 1 to 9)", 1, MAX_UNITS);
  c.Powdis = r.real("Powdis");
  plat::tprintf("from econ.sss NUNITS = %2d Powdis = %8.3f\n", c.NUNITS, static_cast<double>(c.Powdis));
  const int n = c.NUNITS;
  r.record("row 2");
  for (int i = 1; i <= n; ++i) {
    c.Phigh[i] = r.real("Phigh");
    c.PN[i] = c.Phigh[i];  // the bisection's first pass starts at full load
  }
  read_row(r, "row 3", "Plow", c.Plow, n);
  read_row(r, "row 4", "Ofset", c.Ofset, n);
  read_row(r, "row 5", "Uincr", c.Uincr, n);
  read_row(r, "row 6", "Quadt", c.Quadt, n);
  read_row(r, "row 7", "minup", c.minup, n);
  read_row(r, "row 8", "mindn", c.mindn, n);
  read_row(r, "row 9", "tcold", c.tcold, n);
  read_row(r, "row 10", "hstrt", c.hstrt, n);
  read_row(r, "row 11", "cstrt", c.cstrt, n);
  for (int i = 1; i <= n; ++i) {
    const std::string record = "row 12, loss-coefficient row " + std::to_string(i);
    read_row(r, record.c_str(), "Bmatrix", c.Bmatrix[i], n);
  }
  plat::tputs("Bmatrix\n");
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) plat::tprintf(" %10.9f", static_cast<double>(c.Bmatrix[i][j]));
    plat::tputs("\n");
  }
  plat::tputs("Data read from old file econ.sss\n");
}

void replace_zero_quadt(DispatchCase& c) {
  for (int i = 1; i <= c.NUNITS; ++i)
    if (c.Quadt[i] == 0.0f) c.Quadt[i] = 0.0001f;
}

void incremental_loss(DispatchCase& c, int i, float& PsubL) {
  const UnitTable& B_i = c.Bmatrix[i];
  // dPsubL/dPN_i = 2 B_ii PN_i + sum_{j != i} (B_ij + B_ji) PN_j
  c.Dpldpn[i] = static_cast<float>(2.0 * B_i[i] * c.PN[i]);
  for (int j = 1; j <= c.NUNITS; ++j) {
    plat::tprintf("B%d%d  = %10.9f\n", i, j, static_cast<double>(B_i[j]));
    if (j != i)
      c.Dpldpn[i] =
          static_cast<float>(c.Dpldpn[i] + (static_cast<double>(B_i[j]) + c.Bmatrix[j][i]) * c.PN[j]);
    PsubL = static_cast<float>(PsubL + static_cast<double>(B_i[j]) * c.PN[i] * c.PN[j]);
  }
  plat::tprintf("unit #%2d Dpldpn = %10.9f\n", i, static_cast<double>(c.Dpldpn[i]));
}

float unit_cost(const DispatchCase& c, int i, float P) {
  const double p = P;
  return static_cast<float>(c.Ofset[i] + c.Uincr[i] * p + c.Quadt[i] * p * p);
}

}  // namespace scheduling
