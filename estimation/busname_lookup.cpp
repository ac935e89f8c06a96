// Names of the estimation buses as busname.dat lists them ("%4d %15s" per bus): the
// first MAX_B lines are read once, and a bus takes the name of the first of them that
// carries its number.
#include <sstream>

#include "estimation/estimator_core.h"
#include "platform/console.h"

namespace estimation {

std::string BusNames::operator()(int bus) {
  if (!read_) {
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
      if (!(fields >> number >> name)) continue;
      ++count_;
      number_[count_] = number;
      name_[count_] = Name15(name);
    }
    read_ = true;
  }
  for (int k = 1; k <= count_; ++k)
    if (number_[k] == bus) return name_[k].str();
  return "";
}

}  // namespace estimation
