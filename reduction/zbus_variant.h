// What differs between the two bus impedance programs, in one place.
#pragma once

#include <string>

#include "reduction/zbus_case.h"

namespace reduction {

enum class ZbusPages {
  AllColumnsThenFaults,  // zbusfault: every column in order, then the fault question
  ChosenColumns,         // zbusmutual: column 1, then the columns the user asks for
};

struct ZbusVariant {
  const char* program;
  ZbusPages pages;
  // The couplings entered are recorded and saved in a "Mutual Couplings" section.
  bool saves_couplings;
  // First line of every Zbus page.
  std::string (*page_title)(const ZbusCase& c);
};

const ZbusVariant& zbusfault_variant();
const ZbusVariant& zbusmutual_variant();

}  // namespace reduction
