// printf formatting without the C library's stdio machinery for the conversions the
// programs use: the text is the same as vsnprintf's, byte for byte. Reals go through
// std::to_chars, which rounds the binary value exactly as printf does in the "C" locale;
// any format this does not know is handed to vsnprintf whole.
#include "platform/printf_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace plat {
namespace {

struct Conversion {
  bool left = false, plus = false, space = false, zero = false;
  int width = 0;
  int precision = -1;  // none
  bool width_arg = false, precision_arg = false;
  int length = 0;  // 0 none, 1 'l', 2 'll', -1 'h', -2 'hh'
  char conv = 0;
};

// Parses the conversion after '%' at f; false for one this formatter does not take.
bool parse(const char*& f, Conversion& s) {
  for (;; ++f) {
    if (*f == '-')
      s.left = true;
    else if (*f == '+')
      s.plus = true;
    else if (*f == ' ')
      s.space = true;
    else if (*f == '0')
      s.zero = true;
    else
      break;
  }
  // A width or precision: digits, or '*' for an argument.
  const auto number = [&f](int& value, bool& from_argument) {
    if (*f == '*') {
      from_argument = true;
      ++f;
      return;
    }
    while (*f >= '0' && *f <= '9') value = value * 10 + (*f++ - '0');
  };
  number(s.width, s.width_arg);
  if (*f == '.') {
    ++f;
    s.precision = 0;
    number(s.precision, s.precision_arg);
  }
  if (*f == 'l') {
    s.length = 1;
    if (*++f == 'l') {
      s.length = 2;
      ++f;
    }
  } else if (*f == 'h') {
    s.length = -1;
    if (*++f == 'h') {
      s.length = -2;
      ++f;
    }
  }
  s.conv = *f;
  if (s.conv == '\0') return false;
  ++f;
  switch (s.conv) {
    case 'd':
    case 'i':
    case 'u':
      return true;
    case 'f':
      return s.length == 0 || s.length == 1;
    case 's':
    case 'c':
      return s.length == 0 && !s.zero;
    default:
      return false;
  }
}

void pad(std::string& out, int n, char c) {
  if (n > 0) out.append(static_cast<std::size_t>(n), c);
}

// sign (may be empty), leading zeros, body, padded to the width.
void field(std::string& out, const Conversion& s, std::string_view sign, int zeros, std::string_view body) {
  const int len = static_cast<int>(sign.size() + body.size()) + zeros;
  if (!s.left) pad(out, s.width - len, ' ');
  out.append(sign);
  pad(out, zeros, '0');
  out.append(body);
  if (s.left) pad(out, s.width - len, ' ');
}

void integer(std::string& out, const Conversion& s, bool negative, unsigned long long magnitude) {
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, magnitude);
  std::string_view body(digits, static_cast<std::size_t>(r.ptr - digits));
  if (s.precision == 0 && magnitude == 0) body = {};
  const bool is_signed = s.conv != 'u';
  std::string_view sign = negative ? "-" : is_signed && s.plus ? "+" : is_signed && s.space ? " " : "";
  int zeros = 0;
  if (s.precision > static_cast<int>(body.size())) {
    zeros = s.precision - static_cast<int>(body.size());
  } else if (s.zero && !s.left && s.precision < 0) {
    zeros = s.width - static_cast<int>(sign.size() + body.size());
  }
  field(out, s, sign, zeros > 0 ? zeros : 0, body);
}

bool real(std::string& out, const Conversion& s, double v) {
  if (!std::isfinite(v)) return false;  // printf's own spelling and padding rules
  const int precision = s.precision < 0 ? 6 : s.precision;
  if (precision > 40) return false;
  char buf[400];  // sign, 309 digits of the largest double, point, 40 decimals
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
  if (r.ec != std::errc()) return false;
  std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  std::string_view sign = s.plus ? "+" : s.space ? " " : "";
  if (!text.empty() && text[0] == '-') {
    sign = "-";
    text.remove_prefix(1);
  }
  int zeros = 0;
  if (s.zero && !s.left) zeros = s.width - static_cast<int>(sign.size() + text.size());
  field(out, s, sign, zeros > 0 ? zeros : 0, text);
  return true;
}

// The whole format; false at a conversion this does not take or a value that needs
// printf's own rules (the output is then incomplete and is discarded).
bool format_all(std::string& out, const char* fmt, va_list ap) {
  for (const char* f = fmt; *f;) {
    const char* lit = std::strchr(f, '%');
    if (!lit) {
      out.append(f);
      break;
    }
    out.append(f, static_cast<std::size_t>(lit - f));
    f = lit + 1;
    if (*f == '%') {
      out += '%';
      ++f;
      continue;
    }
    Conversion s;
    if (!parse(f, s)) return false;
    if (s.width_arg) {
      s.width = va_arg(ap, int);
      if (s.width < 0) {
        s.left = true;
        s.width = -s.width;
      }
    }
    if (s.precision_arg) {
      s.precision = va_arg(ap, int);
      if (s.precision < 0) s.precision = -1;
    }
    switch (s.conv) {
      case 'd':
      case 'i': {
        long long v = s.length == 2   ? va_arg(ap, long long)
                      : s.length == 1 ? va_arg(ap, long)
                                      : va_arg(ap, int);
        if (s.length == -1) v = static_cast<short>(v);
        if (s.length == -2) v = static_cast<signed char>(v);
        const unsigned long long m =
            v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        integer(out, s, v < 0, m);
        break;
      }
      case 'u': {
        unsigned long long v = s.length == 2   ? va_arg(ap, unsigned long long)
                               : s.length == 1 ? va_arg(ap, unsigned long)
                                               : va_arg(ap, unsigned);
        if (s.length == -1) v = static_cast<unsigned short>(v);
        if (s.length == -2) v = static_cast<unsigned char>(v);
        integer(out, s, false, v);
        break;
      }
      case 'f':
        if (!real(out, s, va_arg(ap, double))) return false;
        break;
      case 's': {
        const char* p = va_arg(ap, const char*);
        if (!p) return false;
        const std::size_t n =
            s.precision < 0 ? std::strlen(p) : strnlen(p, static_cast<std::size_t>(s.precision));
        field(out, s, "", 0, std::string_view(p, n));
        break;
      }
      case 'c': {
        const char c = static_cast<char>(va_arg(ap, int));
        field(out, s, "", 0, std::string_view(&c, 1));
        break;
      }
    }
  }
  return true;
}

}  // namespace

std::string printf_format(const char* fmt, va_list ap) {
  std::string out;
  out.reserve(std::strlen(fmt) + 64);
  va_list mine;
  va_copy(mine, ap);
  const bool done = format_all(out, fmt, mine);
  va_end(mine);
  if (done) return out;
  out.clear();
  va_list again;
  va_copy(again, ap);
  char small[512];
  const int n = std::vsnprintf(small, sizeof small, fmt, ap);
  if (n < 0) {
    va_end(again);
    return out;
  }
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
  } else {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, again);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return out;
}

}  // namespace plat
