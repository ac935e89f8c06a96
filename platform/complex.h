// Complex arithmetic in double precision, with the product and quotient written out as
// the programs of the suite form them (no scaling in the quotient).
#pragma once

namespace plat {

struct Complex {
  double re = 0.0;
  double im = 0.0;

  constexpr Complex() = default;
  constexpr Complex(double r, double i = 0.0) : re(r), im(i) {}

  friend constexpr Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
  friend constexpr Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
  friend constexpr Complex operator-(Complex a) { return {-a.re, -a.im}; }
  // (a + jb)(c + jd) = (ac - bd) + j(bc + ad)
  friend constexpr Complex operator*(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
  }
  // p / q = p conj(q) / |q|^2
  friend constexpr Complex operator/(Complex p, Complex q) {
    double d = q.re * q.re + q.im * q.im;
    return {(p.re * q.re + p.im * q.im) / d, (p.im * q.re - p.re * q.im) / d};
  }
  Complex& operator+=(Complex b) { return *this = *this + b; }
  Complex& operator-=(Complex b) { return *this = *this - b; }
  Complex& operator*=(Complex b) { return *this = *this * b; }
  Complex& operator/=(Complex b) { return *this = *this / b; }

  constexpr bool is_zero() const { return re == 0.0 && im == 0.0; }
  constexpr Complex conj() const { return {re, -im}; }
};

}  // namespace plat
