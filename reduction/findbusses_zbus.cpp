/*
 * Numbers the buses by walking the line ends and then the bus-to-ground elements, comparing names
 * without regard to letter case. findbusses rebuilds the numbering in the case from scratch,
 * appending through add_bus, while count_buses makes the same walk over a local list and leaves
 * the case untouched.
 */
#include "reduction/findbusses_zbus.h"

#include <vector>

#include "platform/console.h"

namespace reduction {

namespace {

// Appends without looking for a duplicate, so the caller must have searched first; the raised
// count is itself the new bus's number.
int add_bus(ZbusCase& c, const CaseName& name) {
  ++c.NBUSES;
  c.busname[c.NBUSES] = name;
  return c.NBUSES;
}

}  // namespace

void findbusses(ZbusCase& c) {
  const CaseName blank(" ");
  for (int j = 1; j <= loadflow::kMaxBuses; ++j) c.busname[j] = blank;
  c.Trin = 0;
  c.NLINES = 0;
  c.NBUSES = 0;

  for (int i = 1; i <= c.Liin; ++i) {
    ++c.NLINES;
    if (c.LINTYPE[i] == 2) ++c.Trin;
    int kk = 0, m = 0;
    // Lines A-B and B-C: the first adds A as 1 and B as 2, the second finds kk = 2 and adds C as
    // 3.
    for (int j = 1; j <= c.NBUSES; ++j) {
      if (plat::same_name(c.frombus[i], c.busname[j])) kk = j;
      if (plat::same_name(c.tobus[i], c.busname[j])) m = j;
      plat::tprintf("frombus kk = %2d  tobus m = %2d\n", kk, m);
    }
    if (kk == 0) {
      kk = add_bus(c, c.frombus[i]);
      plat::tprintf("from NBUSES=%4d kk= %2d %10s\n", c.NBUSES, 0, c.busname[kk].c_str());
    }
    // A line whose two ends name one bus joins that bus to itself, not to a second bus
    // of the same name.
    if (m == 0 && plat::same_name(c.tobus[i], c.busname[kk])) m = kk;
    if (m == 0) {
      m = add_bus(c, c.tobus[i]);
      plat::tprintf("to NBUSES=%4d m = %2d   %10s\n", c.NBUSES, 0, c.busname[m].c_str());
    }
    c.MP1[i] = kk;
    c.MQ1[i] = m;
    plat::tprintf(" %3d frombus = %10s %3d tobus = %10s\n", kk, c.frombus[i].c_str(), m, c.tobus[i].c_str());
  }
  for (int j = 1; j <= c.NBUSES; ++j) plat::tprintf("j= %3d bus = %10s\n", j, c.busname[j].c_str());

  for (int k = 1; k <= c.Nshunt; ++k) {
    const ShuntElement& e = c.shunt[k];
    plat::tprintf("nsources= %3d bus with shunt term is = %10s\n ", k, e.bus.c_str());
    bool matched = false;
    const plat::Complex y = plat::Complex(1.0) / plat::Complex(e.R, e.X);
    for (int j = 1; j <= c.NBUSES; ++j)
      if (plat::same_name(e.bus, c.busname[j])) {
        matched = true;
        plat::tprintf("bus= %3d has shunt admittance = %7.4f %7.4f\n ", j, y.re, y.im);
      }
    // Raising NBUSES here lets a later element at the same bus match it instead of adding it
    // twice.
    if (!matched) add_bus(c, e.bus);
  }

  for (int i = 1; i <= c.Liin; ++i) plat::tprintf("Line = %2d MP1 = %2d MQ1 = %2d\n", i, c.MP1[i], c.MQ1[i]);
  plat::tprintf("NBUSES = %2d return from findbusses\n", c.NBUSES);
}

int count_buses(const ZbusCase& c) {
  std::vector<std::string> names;
  auto note = [&names](const CaseName& n) {
    // Must ignore letter case as same_name does, or the count would differ from the numbering.
    for (const std::string& s : names)
      if (plat::compare_nocase(s, n.str()) == 0) return;
    names.push_back(n.str());
  };
  for (int i = 1; i <= c.Liin; ++i) {
    note(c.frombus[i]);
    note(c.tobus[i]);
  }
  for (int k = 1; k <= c.Nshunt; ++k) note(c.shunt[k].bus);
  return static_cast<int>(names.size());
}

}  // namespace reduction
