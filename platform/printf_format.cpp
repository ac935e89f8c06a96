// printf formatting without the C library's stdio machinery for the conversions the
// programs use: the text is the same as vsnprintf's, byte for byte. A real is rounded
// from its exact binary value to the nearest decimal of its precision, a tie to the even
// one, as printf does in the "C" locale: in 128-bit integers where the scaled value fits
// 64 bits, by std::to_chars beyond. Any format this does not know is handed to vsnprintf
// whole. The same walk that formats sees whether a real argument is finite.
#include "platform/printf_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// What a conversion met.
enum class Step { Done, NonFinite, Unsupported };

constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL};
constexpr int kMostExactDecimals = 17;

// |v| x 10^precision rounded to the nearest integer, a tie to the even one, when that
// integer fits 64 bits. v = m 2^e with m < 2^53, and m 10^precision < 2^110, so the
// scaled value and its remainder are exact in 128 bits.
bool scaled_magnitude(double v, int precision, std::uint64_t& q) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((1ULL << 52) - 1);
  const std::uint64_t m = biased == 0 ? fraction : fraction | (1ULL << 52);
  const int e = biased == 0 ? -1074 : biased - 1075;
  using u128 = unsigned __int128;
  const u128 scaled = static_cast<u128>(m) * kPowersOfTen[precision];
  u128 whole;
  if (e >= 0) {
    if (e >= 64 || (scaled >> (64 - e)) != 0) return false;
    whole = scaled << e;
  } else if (-e >= 128) {
    whole = 0;  // below half a unit of the last decimal: scaled < 2^110 < 2^127
  } else {
    const int shift = -e;
    whole = scaled >> shift;
    const u128 remainder = scaled & ((static_cast<u128>(1) << shift) - 1);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    if (remainder > half || (remainder == half && (whole & 1) != 0)) ++whole;
  }
  if ((whole >> 64) != 0) return false;
  q = static_cast<std::uint64_t>(whole);
  return true;
}

// The digits of |v| with `precision` decimals; false when they need std::to_chars.
bool fixed_digits(double v, int precision, char* buf, std::size_t& n) {
  std::uint64_t q;
  if (precision > kMostExactDecimals || !scaled_magnitude(v, precision, q)) return false;
  const std::uint64_t unit = kPowersOfTen[precision];
  auto r = std::to_chars(buf, buf + 24, q / unit);
  char* p = r.ptr;
  if (precision > 0) {
    *p++ = '.';
    std::uint64_t decimals = q % unit;
    for (int i = precision - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + decimals % 10);
      decimals /= 10;
    }
    p += precision;
  }
  n = static_cast<std::size_t>(p - buf);
  return true;
}

Step real(std::string& out, const Conversion& s, double v) {
  if (!std::isfinite(v)) return Step::NonFinite;
  const int precision = s.precision < 0 ? 6 : s.precision;
  if (precision > 40) return Step::Unsupported;
  char buf[400];  // 309 digits of the largest double, point, 40 decimals
  std::size_t n = 0;
  if (!fixed_digits(v, precision, buf, n)) {
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, precision);
    if (r.ec != std::errc()) return Step::Unsupported;
    n = static_cast<std::size_t>(r.ptr - buf);
  }
  std::string_view sign = std::signbit(v) ? "-" : s.plus ? "+" : s.space ? " " : "";
  const std::string_view text(buf, n);
  int zeros = 0;
  if (s.zero && !s.left) zeros = s.width - static_cast<int>(sign.size() + text.size());
  field(out, s, sign, zeros > 0 ? zeros : 0, text);
  return Step::Done;
}

// The whole format appended to out; stops at a conversion this does not take or a real
// that is not finite (the output is then incomplete).
Step format_all(std::string& out, const char* fmt, va_list ap) {
  for (const char* f = fmt; *f;) {
    const char* lit = f;
    while (*lit && *lit != '%') ++lit;
    out.append(f, static_cast<std::size_t>(lit - f));
    if (!*lit) break;
    f = lit + 1;
    if (*f == '%') {
      out += '%';
      ++f;
      continue;
    }
    Conversion s;
    if (!parse(f, s)) return Step::Unsupported;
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
        if (const Step step = real(out, s, va_arg(ap, double)); step != Step::Done) return step;
        break;
      case 's': {
        const char* p = va_arg(ap, const char*);
        if (!p) return Step::Unsupported;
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
  return Step::Done;
}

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

bool printf_append(std::string& out, const char* fmt, va_list ap) {
  const std::size_t before = out.size();
  va_list mine;
  va_copy(mine, ap);
  const Step step = format_all(out, fmt, mine);
  va_end(mine);
  if (step == Step::Done) return true;
  out.resize(before);
  if (step == Step::NonFinite || has_non_finite_real(fmt, ap)) return false;
  va_list again;
  va_copy(again, ap);
  char small[512];
  const int n = std::vsnprintf(small, sizeof small, fmt, ap);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    out.append(small, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    out.resize(before + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data() + before, static_cast<std::size_t>(n) + 1, fmt, again);
    out.resize(before + static_cast<std::size_t>(n));
  }
  va_end(again);
  return true;
}

}  // namespace plat
