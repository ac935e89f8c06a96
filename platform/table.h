// Fixed-capacity tables indexed from 1 and bounded names, the two data shapes every
// program of the suite keeps its case in.
#pragma once

#include <array>
#include <cctype>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plat {

// A table of N entries used from index 1; index 0 exists but is never used by the
// formulas. Access outside 0..N is a programming error and throws, so no input can
// reach memory outside the table.
template <typename T, int N>
class Table {
 public:
  static constexpr int capacity = N;

  Table() : v_{} {}
  Table(std::initializer_list<T> from1) : v_{} {
    int i = 1;
    for (const T& x : from1) at(i++) = x;
  }

  T& operator[](int i) { return at(i); }
  const T& operator[](int i) const { return at(i); }

  T& at(int i) {
    check(i);
    return v_[static_cast<std::size_t>(i)];
  }
  const T& at(int i) const {
    check(i);
    return v_[static_cast<std::size_t>(i)];
  }

  static bool in_range(int i) { return i >= 1 && i <= N; }
  void fill(const T& x) { v_.fill(x); }

 private:
  static void check(int i) {
    if (static_cast<unsigned>(i) > static_cast<unsigned>(N)) [[unlikely]]
      outside(i);
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void outside(int i) {
    throw std::out_of_range("table index " + std::to_string(i) + " outside 0.." + std::to_string(N));
  }
  std::array<T, static_cast<std::size_t>(N) + 1> v_;
};

// A name field of a DOS-era record: at most N-1 characters (the C buffer held a
// terminating zero). Longer text is cut to the field, never written past it.
template <int N>
class Name {
 public:
  static constexpr std::size_t max_length = N - 1;

  Name() = default;
  Name(std::string_view s) { assign(s); }  // NOLINT: names are built from text freely
  Name(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }

  Name& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  Name& operator=(const char* s) {
    assign(s ? std::string_view(s) : std::string_view());
    return *this;
  }

  const char* c_str() const { return s_.c_str(); }
  const std::string& str() const { return s_; }
  std::size_t size() const { return s_.size(); }
  bool empty() const { return s_.empty(); }

  friend bool operator==(const Name& a, const Name& b) { return a.s_ == b.s_; }

 private:
  // A fresh string moved in, not assign(): GCC's -O2 flow analysis of an in-place
  // replace reports a false overlap (-Wrestrict) for the short names.
  void assign(std::string_view s) { s_ = std::string(s.substr(0, std::min(s.size(), max_length))); }
  std::string s_;
};

// Name comparison as the programs make it: without regard to letter case.
inline int compare_nocase(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

template <int N, int M>
bool same_name(const Name<N>& a, const Name<M>& b) {
  return compare_nocase(a.str(), b.str()) == 0;
}
template <int N>
bool same_name(const Name<N>& a, std::string_view b) {
  return compare_nocase(a.str(), b) == 0;
}

}  // namespace plat

using Name10 = plat::Name<10>;  // bus, line and injection names (9 characters)
using Name15 = plat::Name<15>;  // bus and line names of the estimators (14 characters)
