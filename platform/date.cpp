/*
 * Converts the system clock to local time, undoing tm's month and year offsets.
 */
#include "platform/date.h"

#include <ctime>

namespace plat {

Date today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

}  // namespace plat
