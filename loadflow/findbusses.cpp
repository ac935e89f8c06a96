/*
 * Each line record is taken in order and its two end names become bus numbers; a callback gives
 * each new bus its starting voltage at the moment it is added. When the slack goes by name, a
 * second pass over the finished table finds it and derives the per-unit slack voltage from the kV
 * value the first pass stored. Counts and names are rebuilt on every call, so numbering can be
 * repeated after an edit.
 */
#include "loadflow/findbusses.h"

#include <stdexcept>

#include "loadflow/find_or_add_buses.h"
#include "platform/console.h"

namespace loadflow {

namespace {

// The starting voltage of a bus first named by line end `end` (i, or Liin + i): the
// end's per-unit voltage, except for the slack, whose end voltage is kept in kV and
// scaled by Vnominal below.
float start_voltage(const NetworkCase& c, const Numbering& how, int bus, int end, float kV) {
  const bool by_position = how.slack == SlackBy::Position;
  // By name, this reads busname[bus], which is already filled because the callback runs after the
  // name is stored.
  const bool slack = by_position ? bus == c.Nslk : plat::same_name(c.busname[bus], c.Saveslk);
  return slack ? kV : by_position ? 0.0f : c.VPUF[end];
}

void trace_new_bus(NetworkCase& c, const Numbering& how, LineEnd which, int end) {
  if (how.trace == NumberingTrace::Closing) return;
  const char* name = c.busname[c.NBUSES].c_str();
  const bool from = which == LineEnd::From;
  if (how.code == LineCode::Markers) {
    const int marker = from ? 98 : 99;
    // This sets state as well as feeding the trace. It is reached just for the end that first
    // names a bus, so a marker on a later end of that bus sets nothing here.
    if (c.BINTYPE[end] == marker) c.tcomp[end] = c.VPUF[end];
    plat::tprintf(from ? "from NBUSES=%4d %10s %7.4f BINTYPE=%2d tcomp = %7.5f\n"
                       : "to NBUSES=%4d %10s %7.4f BINTYPE = %2d tcomp = %7.5f\n",
                  c.NBUSES, name, c.VPUF[end], c.BINTYPE[end], c.tcomp[end]);
  } else {
    plat::tprintf(from ? "from NBUSES=%4d %10s %7.4f\n" : "to NBUSES=%4d %10s %7.4f\n", c.NBUSES, name,
                  how.trace == NumberingTrace::Dc ? c.BUSV0[c.NBUSES] : c.VPUF[end]);
  }
}

}  // namespace

void findbusses(NetworkCase& c, const Numbering& how) {
  const bool per_bus = how.trace != NumberingTrace::Closing;
  const CaseName blank(" ");
  // Blanks the full capacity, not just the previous count, so a smaller network leaves no old
  // names behind.
  for (int j = 1; j <= c.cap.buses; ++j) c.busname[j] = blank;
  c.Trin = 0;
  c.NLINES = 0;
  c.NBUSES = 0;

  for (int i = 1; i <= c.Liin; ++i) {
    if (how.code == LineCode::Markers) c.tcomp[i] = 0;
    ++c.NLINES;
    // L equals i on every pass, since NLINES restarts at 0 and grows by one per record.
    const int L = c.NLINES;
    if (c.LINTYPE[i] == 2) ++c.Trin;
    EndBuses ends{c.MP1[L], c.MQ1[L]};
    auto on_new = [&](LineEnd which, int bus) {
      const bool from = which == LineEnd::From;
      const int end = from ? i : c.Liin + i;
      // Must precede the trace, which prints BUSV0 in the Dc form.
      c.BUSV0[bus] = start_voltage(c, how, bus, end, from ? c.Vfrom[i] : c.Vto[i]);
      (from ? c.MP1 : c.MQ1)[L] = bus;
      trace_new_bus(c, how, which, end);
    };
    // The reader and the editor keep the buses within the capacity.
    if (find_or_add_buses(c.busname, c.NBUSES, c.cap.buses, c.frombus[i], c.tobus[i], ends, on_new))
      throw std::out_of_range("findbusses: more buses than the case can hold");
    // The callback stores numbers of new buses alone; this also covers ends that matched an
    // earlier bus.
    c.MP1[L] = ends.from;
    c.MQ1[L] = ends.to;
    if (per_bus)
      plat::tprintf(" %3d frombus = %10s %3d tobus = %10s\n", c.MP1[L], c.frombus[i].c_str(), c.MQ1[L],
                    c.tobus[i].c_str());
  }

  for (int j = 1; j <= c.NBUSES; ++j) {
    if (per_bus)
      plat::tprintf("j= %3d bus = %10s  voltage = %7.4f p/u.\n", j, c.busname[j].c_str(), c.BUSV0[j]);
    if (how.slack == SlackBy::Position) continue;
    int result = plat::compare_nocase(c.Saveslk.str(), c.busname[j].str());
    if (per_bus)
      plat::tprintf("j= %3d result = %2d Saveslk = %10s  voltage = %7.4f p/u.\n", j, result,
                    c.Saveslk.c_str(), c.BUSV0[j]);
    // No break follows, so the last match stands; without a match Nslk, V_REF and Vslack keep
    // their earlier values. A slack at 138 kV with Vnominal 138 gives 1.0, while BUSV0[j] itself
    // stays in kV.
    if (result == 0) {
      c.Nslk = j;
      // A nominal voltage of 0 gives no per-unit slack voltage; the solve refuses it.
      c.V_REF = c.Vslack = c.Vnominal != 0.0f ? c.BUSV0[j] / c.Vnominal : 0.0f;
      if (per_bus) plat::tprintf("Slack = %10s\n", c.busname[j].c_str());
    }
  }
  for (int i = 1; i <= c.Liin && per_bus; ++i)
    if (how.trace == NumberingTrace::Dc)
      plat::tprintf("Line = %2d MP1 = %2d MQ1 = %2d %s %s\n", i, c.MP1[i], c.MQ1[i], c.frombus[i].c_str(),
                    c.tobus[i].c_str());
    else
      plat::tprintf("Line = %2d MP1 = %2d MQ1 = %2d\n", i, c.MP1[i], c.MQ1[i]);
  if (per_bus)
    plat::tprintf("NBUSES = %2d return from findbusses\n", c.NBUSES);
  else
    plat::tprintf("NBUSES = %2d return from findbusses. V_REF = %7.5f\n", c.NBUSES, c.V_REF);
}

}  // namespace loadflow
