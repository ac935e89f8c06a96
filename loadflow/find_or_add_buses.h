// The one numbering rule of the network programs: buses are numbered by the first
// appearance of their names in the line records, from end before to end, and names
// are compared without regard to letter case.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "loadflow/network_case.h"

namespace loadflow {

enum class LineEnd { From, To };

// The bus numbers of a line's two ends.
struct EndBuses {
  int from = 0, to = 0;
};

// The number of the bus called `name` among names[1..n], 0 when none is; of two equal
// names the later one counts.
int find_bus(const BusTable<CaseName>& names, int n, std::string_view name);

// Numbers the two ends of a line: both names are looked up among names[1..n] before
// either is added, so a line whose two ends bear the same new name adds it twice. A new
// name becomes bus n + 1, from end first, and on_new(end, bus) runs right after it is
// added. A new bus beyond `limit` is not added: the end it would have been is returned
// (the to end's bus is then not looked at either).
std::optional<LineEnd> find_or_add_buses(BusTable<CaseName>& names, int& n, int limit, const CaseName& from,
                                         const CaseName& to, EndBuses& ends,
                                         const std::function<void(LineEnd, int)>& on_new = {});

}  // namespace loadflow
