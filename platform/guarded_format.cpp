// printf into a string for everything the programs show, trace or save, guarded: a
// real argument that is not finite ends the program before its text is written.
#include <cstdarg>
#include <string>

#include "platform/console_state.h"
#include "platform/printf_format.h"

namespace plat {

// Whatever the programs show, trace or save is read back by a reader that takes no
// "inf" or "nan": such a number ends the program before it is written anywhere.
void detail::vformat_append(std::string& out, const char* fmt, va_list ap) {
  if (!printf_append(out, fmt, ap)) throw NonFiniteNumber{fmt};
}

std::string vformat(const char* fmt, va_list ap) {
  std::string s;
  detail::vformat_append(s, fmt, ap);
  return s;
}

std::string format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vformat(fmt, ap);
  va_end(ap);
  return s;
}

}  // namespace plat
