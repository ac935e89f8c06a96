// The built-in example case: 7 lines and 6 buses at 138 kV.
#pragma once

#include <span>

#include "loadflow/network_case.h"
#include "platform/files.h"

namespace loadflow {

// One line of a built-in example: a transmission line (LINTYPE 1), R, X, Y in percent,
// flows in MW and MVAR, end voltages as written.
struct ExampleLine {
  const char* name;
  const char* from;
  const char* to;
  float R, X, Y, Pin, Qin, Pout, Qout, Vfrom, Vto;
  int MP1 = 0, MQ1 = 0;  // the numbering the example starts with, if any
};
struct ExampleInjection {
  const char* bus;
  float P, Q;  // MW, MVAR
};

// Fills the case in memory with an example's lines and injection records, the slack at
// injection position Nslk, 138 kV on 100 MVA, and no solution.
void fill_example(NetworkCase& c, std::span<const ExampleLine> lines,
                  std::span<const ExampleInjection> injections, int Nslk);

// Fills the case in memory with the example (flows in MW, line-end voltages in kV).
void ExampleNetwork(NetworkCase& c);

// Fills c with the example and writes it in the case layout, without results.
void write_example_network(NetworkCase& c, plat::TextFile& f);

}  // namespace loadflow
