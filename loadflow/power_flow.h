// The main routine shared by the AC power-flow programs pflow and pflowpq.
#pragma once

#include "loadflow/calcflow.h"

namespace pflow {

enum class Variant {
  Regulated,  // pflow: regulated-bus markers, rectangular engine
  PQ,         // pflowpq: no markers, polar engine
};

int power_flow_main(Variant variant);

}  // namespace pflow
