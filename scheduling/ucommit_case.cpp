/*
 * Converts a unit commitment case to and from the text of ucomt.sss and holds a four-unit example.
 * write_case and read_case keep the same order of rows, because only position tells one row from
 * another. NGSYS, first in the file, gives the length of the unit rows and the number of Bmatrix
 * rows, while the load row has NHOURS values whatever the number of units.
 */
#include "scheduling/ucommit_case.h"

#include "platform/console.h"

namespace unitcommit {

void set_base_case(UnitCommitCase& d) {
  // The reset comes first, so fields not named below, such as Bmatrix, hold their defaults and not
  // values from an earlier case.
  d = UnitCommitCase{};
  d.NGSYS = 4;
  d.power = 450.0f;
  d.Phigh = {80.0f, 250.0f, 300.0f, 60.0f};
  d.Plow = {25.0f, 60.0f, 75.0f, 20.0f};
  d.Ofset = {213.0f, 585.62f, 684.74f, 252.0f};
  d.Uincr = {20.88f, 18.0f, 17.46f, 23.8f};
  d.Quadt = {0.0f, 0.0f, 0.0f, 0.0f};
  d.minup = {0, 0, 0, 0};
  d.mindn = {0, 0, 0, 0};
  d.tcold = {4, 5, 5, 0};
  d.hstrt = {150.0f, 170.0f, 500.0f, 0.0f};
  d.cstrt = {350.0f, 400.0f, 1100.0f, 0.02f};
  d.mustr = {0, 0, 1, 0};
  // The signs match cstate: the units on, 2 and 3, have positive hours and the other two negative,
  // so change both together.
  d.inithr = {-5, 8, 8, -6};
  d.cstate = 6;  // units 2 and 3 on
  // The loads stay between the total Plow of 180 and the total Phigh of 690; the first, 450, also
  // fits units 2 and 3 alone (135 to 550).
  d.ldsr = {450.0f, 530.0f, 600.0f, 540.0f, 400.0f, 280.0f, 290.0f, 500.0f};
}

namespace {

void write_reals(plat::TextFile& f, const plat::Table<float, MAXUNITS>& v, int n) {
  for (int u = 1; u <= n; ++u) f.printf("   %8.2f", v[u]);
  f.puts("\n");
}

void write_ints(plat::TextFile& f, const plat::Table<int, MAXUNITS>& v, int n) {
  for (int u = 1; u <= n; ++u) f.printf("   %8d", v[u]);
  f.puts("\n");
}

void read_reals(plat::FieldReader& in, const char* row, plat::Table<float, MAXUNITS>& v, int n) {
  in.record(row);
  for (int u = 1; u <= n; ++u) v[u] = in.real("value");
}

void read_ints(plat::FieldReader& in, const char* row, plat::Table<int, MAXUNITS>& v, int n) {
  in.record(row);
  for (int u = 1; u <= n; ++u) v[u] = in.integer("value");
}

}  // namespace

void write_case(plat::TextFile& f, const UnitCommitCase& d) {
  const int n = d.NGSYS;
  f.printf("%3d %7.5f\n", d.NGSYS, d.power);
  write_reals(f, d.Phigh, n);
  write_reals(f, d.Plow, n);
  write_reals(f, d.Ofset, n);
  write_reals(f, d.Uincr, n);
  write_reals(f, d.Quadt, n);
  write_ints(f, d.minup, n);
  write_ints(f, d.mindn, n);
  write_ints(f, d.tcold, n);
  write_reals(f, d.hstrt, n);
  write_reals(f, d.cstrt, n);
  for (int i = 1; i <= n; ++i) {
    // Seven decimals here, as the two of write_reals would turn a coefficient such as 0.0001 into
    // 0.00.
    for (int j = 1; j <= n; ++j) f.printf("  %10.7f", d.Bmatrix[i][j]);
    f.puts("\n");
  }
  write_ints(f, d.mustr, n);
  write_ints(f, d.inithr, n);
  f.printf("   %8d\n", d.cstate);
  for (int h = 1; h <= NHOURS; ++h) f.printf("   %8.2f", d.ldsr[h]);
  f.puts("\n");
}

UnitCommitCase read_case(const std::string& text) {
  // Reading into a fresh case leaves the entries above NGSYS at their defaults.
  UnitCommitCase d;
  plat::FieldReader in(text, CASE_FILE);
  in.record("row 1");
  d.NGSYS = in.integer_in("NGSYS", 1, MAXUNITS);
  d.power = in.real("power");
  const int n = d.NGSYS;
  plat::tprintf("from ucomt.sss NGSYS = %2d\n", d.NGSYS);
  read_reals(in, "row 2 (Phigh)", d.Phigh, n);
  read_reals(in, "row 3 (Plow)", d.Plow, n);
  for (int u = 1; u <= n; ++u) plat::tprintf("Phigh, Plow = %7.5f %7.5f\n", d.Phigh[u], d.Plow[u]);
  read_reals(in, "row 4 (Ofset)", d.Ofset, n);
  for (int u = 1; u <= n; ++u) plat::tprintf("ofset %8.3f\n", d.Ofset[u]);
  read_reals(in, "row 5 (Uincr)", d.Uincr, n);
  read_reals(in, "row 6 (Quadt)", d.Quadt, n);
  for (int u = 1; u <= n; ++u)
    plat::tprintf("Off,incr,quad = %7.5f %7.5f %7.5f\n", d.Ofset[u], d.Uincr[u], d.Quadt[u]);
  read_ints(in, "row 7 (minup)", d.minup, n);
  read_ints(in, "row 8 (mindn)", d.mindn, n);
  read_ints(in, "row 9 (tcold)", d.tcold, n);
  read_reals(in, "row 10 (hstrt)", d.hstrt, n);
  for (int u = 1; u <= n; ++u) plat::tprintf("hstrt %8.3f\n", d.hstrt[u]);
  read_reals(in, "row 11 (cstrt)", d.cstrt, n);
  for (int i = 1; i <= n; ++i) {
    std::string row = "row 12 (Bmatrix row " + std::to_string(i) + ")";
    read_reals(in, row.c_str(), d.Bmatrix[i], n);
  }
  read_ints(in, "row 13 (mustr)", d.mustr, n);
  for (int u = 1; u <= n; ++u) plat::tprintf(" mustr %3d\n", d.mustr[u]);
  read_ints(in, "row 14 (inithr)", d.inithr, n);
  for (int u = 1; u <= n; ++u) plat::tprintf("%3d\n", d.inithr[u]);
  in.record("row 15");
  d.cstate = in.integer("cstate");
  in.record("row 16 (ldsr)");
  for (int h = 1; h <= NHOURS; ++h) d.ldsr[h] = in.real("load");
  for (int h = 1; h <= NHOURS; ++h) plat::tprintf("ldsr %8.3f\n", d.ldsr[h]);
  plat::tprintf("Data read from ucomt.sss, initial cstate = %d\n", d.cstate);
  return d;
}

}  // namespace unitcommit
