// The built-in example case: 7 lines and 6 buses at 138 kV.
#pragma once

#include "loadflow/network_case.h"
#include "platform/files.h"

namespace loadflow {

// Fills the case in memory with the example (flows in MW, line-end voltages in kV).
void ExampleNetwork(NetworkCase& c);

// Fills c with the example and writes it in the case layout, without results.
void write_example_network(NetworkCase& c, plat::TextFile& f);

}  // namespace loadflow
