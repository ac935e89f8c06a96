/*
 * Bus names become numbers through a linear search of a table used from index 1; a name not found
 * is appended while there is room.
 */
#include "loadflow/find_or_add_buses.h"

namespace loadflow {

int find_bus(const BusTable<CaseName>& names, int n, std::string_view name) {
  int found = 0;
  // The scan runs on after a match, so the highest matching index wins.
  for (int j = 1; j <= n; ++j)
    if (plat::same_name(names[j], name)) found = j;
  return found;
}

std::optional<LineEnd> find_or_add_buses(BusTable<CaseName>& names, int& n, int limit, const CaseName& from,
                                         const CaseName& to, EndBuses& ends,
                                         const std::function<void(LineEnd, int)>& on_new) {
  const int from_bus = find_bus(names, n, from.str());
  const int to_bus = find_bus(names, n, to.str());
  auto add = [&](LineEnd end, const CaseName& name, int found, int& bus) {
    if (found != 0) {
      bus = found;
      return true;
    }
    // Tested before the increment, so a refused name leaves n and names unchanged.
    if (n >= limit) return false;
    names[++n] = name;
    bus = n;
    // Called once names, n and bus are set, so the callback can read them.
    if (on_new) on_new(end, n);
    return true;
  };
  if (!add(LineEnd::From, from, from_bus, ends.from)) return LineEnd::From;
  if (!add(LineEnd::To, to, to_bus, ends.to)) return LineEnd::To;
  return std::nullopt;
}

}  // namespace loadflow
