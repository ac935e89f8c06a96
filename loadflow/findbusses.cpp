#include "loadflow/findbusses.h"

#include "platform/console.h"

namespace loadflow {

namespace {

// A bus first named by line end `end` (i, or Liin + i): its starting voltage is the
// end's per-unit voltage, except for the slack, whose end voltage is kept in kV and
// scaled by Vnominal below.
void new_bus(NetworkCase& c, const Name10& name, int end, float kV, bool dc) {
  ++c.NBUSES;
  c.busname[c.NBUSES] = name;
  const bool slack = dc ? c.NBUSES == c.Nslk : plat::same_name(name, c.Saveslk);
  c.BUSV0[c.NBUSES] = slack ? kV : dc ? 0.0f : c.VPUF[end];
}

}  // namespace

void findbusses(NetworkCase& c, bool markers, bool dc, bool quiet) {
  auto trace = [quiet](auto... a) {
    if (!quiet) plat::tprintf(a...);
  };
  const Name10 blank(" ");
  for (int j = 1; j <= kMaxBuses; ++j) c.busname[j] = blank;
  c.Trin = 0;
  c.NLINES = 0;
  c.NBUSES = 0;

  for (int i = 1; i <= c.Liin; ++i) {
    const int to_end = c.Liin + i;
    if (markers) c.tcomp[i] = 0;
    ++c.NLINES;
    const int L = c.NLINES;
    if (c.LINTYPE[i] == 2) ++c.Trin;
    bool from_found = false, to_found = false;
    for (int j = 1; j <= c.NBUSES; ++j) {
      if (plat::same_name(c.frombus[i], c.busname[j])) {
        c.MP1[L] = j;
        from_found = true;
      }
      if (plat::same_name(c.tobus[i], c.busname[j])) {
        c.MQ1[L] = j;
        to_found = true;
      }
    }
    if (!from_found) {
      new_bus(c, c.frombus[i], i, c.Vfrom[i], dc);
      c.MP1[L] = c.NBUSES;
      if (markers) {
        if (c.BINTYPE[i] == 98) c.tcomp[i] = c.VPUF[i];
        trace("from NBUSES=%4d %10s %7.4f BINTYPE=%2d tcomp = %7.5f\n", c.NBUSES, c.busname[c.NBUSES].c_str(),
              c.VPUF[i], c.BINTYPE[i], c.tcomp[i]);
      } else {
        trace("from NBUSES=%4d %10s %7.4f\n", c.NBUSES, c.busname[c.NBUSES].c_str(),
              dc ? c.BUSV0[c.NBUSES] : c.VPUF[i]);
      }
    }
    if (!to_found) {
      new_bus(c, c.tobus[i], to_end, c.Vto[i], dc);
      c.MQ1[L] = c.NBUSES;
      if (markers) {
        if (c.BINTYPE[to_end] == 99) c.tcomp[to_end] = c.VPUF[to_end];
        trace("to NBUSES=%4d %10s %7.4f BINTYPE = %2d tcomp = %7.5f\n", c.NBUSES, c.busname[c.NBUSES].c_str(),
              c.VPUF[to_end], c.BINTYPE[to_end], c.tcomp[to_end]);
      } else {
        trace("to NBUSES=%4d %10s %7.4f\n", c.NBUSES, c.busname[c.NBUSES].c_str(),
              dc ? c.BUSV0[c.NBUSES] : c.VPUF[to_end]);
      }
    }
    trace(" %3d frombus = %10s %3d tobus = %10s\n", c.MP1[L], c.frombus[i].c_str(), c.MQ1[L],
          c.tobus[i].c_str());
  }

  for (int j = 1; j <= c.NBUSES; ++j) {
    trace("j= %3d bus = %10s  voltage = %7.4f p/u.\n", j, c.busname[j].c_str(), c.BUSV0[j]);
    if (dc) continue;
    int result = plat::compare_nocase(c.Saveslk.str(), c.busname[j].str());
    trace("j= %3d result = %2d Saveslk = %10s  voltage = %7.4f p/u.\n", j, result, c.Saveslk.c_str(),
          c.BUSV0[j]);
    if (result == 0) {
      c.Nslk = j;
      // A nominal voltage of 0 gives no per-unit slack voltage; the solve refuses it.
      c.V_REF = c.Vslack = c.Vnominal != 0.0f ? c.BUSV0[j] / c.Vnominal : 0.0f;
      trace("Slack = %10s\n", c.busname[j].c_str());
    }
  }
  for (int i = 1; i <= c.Liin; ++i)
    if (dc)
      trace("Line = %2d MP1 = %2d MQ1 = %2d %s %s\n", i, c.MP1[i], c.MQ1[i], c.frombus[i].c_str(),
            c.tobus[i].c_str());
    else
      trace("Line = %2d MP1 = %2d MQ1 = %2d\n", i, c.MP1[i], c.MQ1[i]);
  if (quiet)
    plat::tprintf("NBUSES = %2d return from findbusses. V_REF = %7.5f\n", c.NBUSES, c.V_REF);
  else
    plat::tprintf("NBUSES = %2d return from findbusses\n", c.NBUSES);
}

}  // namespace loadflow
