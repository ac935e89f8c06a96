// Names of the estimation buses as busname.dat lists them ("%4d %15s" per bus).
#include <sstream>

#include "estimation/estimator_core.h"
#include "platform/console.h"

namespace estimation {

std::string busname_of(int bus) {
  const std::optional<std::string> text = plat::read_text("busname.dat");
  if (!text) {
    plat::refuse("Error in reading busnames\n");
  }
  std::istringstream in(*text);
  std::string line;
  for (int k = 1; k <= CommonData::MAX_B && std::getline(in, line); ++k) {
    std::istringstream fields(line);
    int number = 0;
    std::string name;
    if (fields >> number >> name && number == bus) return Name15(name).str();
  }
  return "";
}

}  // namespace estimation
