// printf into a string for everything the programs show, trace or save, guarded: a
// real argument that is not finite ends the program before its text is written.
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/printf_format.h"

namespace plat {

namespace {

// Whether any real argument of a printf format is infinite or not a number. The format
// is walked as printf walks it, taking each argument by the type its conversion names.
bool has_non_finite_real(const char* fmt, va_list ap) {
  va_list args;
  va_copy(args, ap);
  bool found = false;
  for (const char* f = fmt; *f && !found; ++f) {
    if (*f != '%') continue;
    ++f;
    if (*f == '%') continue;
    while (*f && std::strchr("-+ #0'", *f)) ++f;
    auto skip_number = [&] {
      if (*f == '*') {
        (void)va_arg(args, int);
        ++f;
      }
      while (*f >= '0' && *f <= '9') ++f;
    };
    skip_number();
    if (*f == '.') {
      ++f;
      skip_number();
    }
    int longs = 0;
    bool long_double = false, size = false;
    for (; *f && std::strchr("hlLqjzt", *f); ++f) {
      if (*f == 'l') ++longs;
      if (*f == 'L') long_double = true;
      if (*f == 'z' || *f == 'j' || *f == 't' || *f == 'q') size = true;
    }
    if (!*f) break;
    switch (*f) {
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X':
      case 'c':
        if (size || longs >= 2)
          (void)va_arg(args, long long);
        else if (longs == 1)
          (void)va_arg(args, long);
        else
          (void)va_arg(args, int);
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        found =
            long_double ? !std::isfinite(va_arg(args, long double)) : !std::isfinite(va_arg(args, double));
        break;
      default:  // s, p, n: a pointer
        (void)va_arg(args, void*);
    }
  }
  va_end(args);
  return found;
}

}  // namespace

std::string vformat(const char* fmt, va_list ap) {
  // Whatever the programs show, trace or save is read back by a reader that takes no
  // "inf" or "nan": such a number ends the program before it is written anywhere.
  if (has_non_finite_real(fmt, ap)) throw NonFiniteNumber{fmt};
  return printf_format(fmt, ap);
}

std::string format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vformat(fmt, ap);
  va_end(ap);
  return s;
}

}  // namespace plat
