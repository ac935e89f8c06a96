// The current calendar date, as the estimators' report banner needs it.
#pragma once

namespace plat {

struct Date {
  int day, month, year;  // year with four digits
};
Date today();

}  // namespace plat
