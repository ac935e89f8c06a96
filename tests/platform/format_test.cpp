// The console's own printf formatting and the screen's run-at-once writing against
// what they stand in for: the C library's snprintf, and the screen's put() of each
// character. Any byte of difference would change a screen, a trace or a file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/screen.h"

namespace {

// Formats through the C library's vsnprintf and returns the text that plat::format must equal byte
// for byte.
std::string c_library(const char* fmt, ...) PLAT_PRINTF(1, 2);
std::string c_library(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char buf[2048];
  // The result n is the full length even when the text was cut to fit, so whatever is formatted
  // here has to stay below 2048 bytes. The longest real, 1.7e308 with %.40f, takes 309 digits, a
  // point and 40 decimals.
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return std::string(buf, static_cast<std::size_t>(n));
}

// Deterministic values over many magnitudes, signs, halves and exact ties.
std::vector<double> reals() {
  // Ties matter because they expose the rounding rule: 2.5 with %.0f gives "2" and 0.125 with %.2f
  // gives "0.12". The -0.0 must keep its minus sign.
  std::vector<double> v = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.0625, 1e-7, -1e-7, 0.00005, 0.000049,
                           9.99995, 99.9995, 123.4567, -29.5, 140.0 / 138, 1e8, -1e8, 3e15, 1.7e308, 4.9e-324,
                           57.3, 0.1 + 0.2, 1.0 / 3, 2.0 / 3, 1e21, -0.00001, 0.0000049999, 5e-5,
                           // around the largest scaled value of 64 bits at six decimals, and exact ties of
                           // the last decimal
                           18446744073709.551, 18446744073709.553, 9223372036854775808.0, 0.0000005,
                           0.0000015, 2.5e-7, 0x1.8p-20};
  // A fixed seed and unsigned wraparound give the same values on every run. The top 24 bits become
  // a mantissa in [0, 1), the remainder by 25 an exponent from -12 to 12. The first step gives
  // 22695478, hence 88654 / 2^24 * 10^-9, about 5.28e-12.
  unsigned state = 1;
  for (int i = 0; i < 400; ++i) {
    state = state * 22695477u + 1u;
    const double mantissa = static_cast<double>(state >> 8) / (1 << 24);
    const int exponent = static_cast<int>(state % 25) - 12;
    double x = mantissa * std::pow(10.0, exponent);
    if (state & 0x80) x = -x;
    v.push_back(x);
    v.push_back(static_cast<float>(x));  // what the programs' floats hand to printf
  }
  return v;
}

TEST(Format, RealsAsTheCLibraryWritesThem) {
  const char* formats[] = {"%f",     "%.0f",   "%.1f",     "%.2f",    "%.3f",  "%.4f",    "%.5f",    "%7.3f",
                           "%7.4f",  "%9.2f",  "%10.0f",   "%5.2f",   "%8.3f", "%12.10f", "%-9.3f|", "%+8.2f",
                           "% 7.2f", "%08.3f", "%-+9.1f|", "%010.4f", "%3.0f", "%.12f",   "%lf",     "%.40f"};
  for (const char* fmt : formats)
    for (double x : reals()) {
      // Seventeen significant digits identify a double exactly, so a failure names the very value
      // that broke.
      SCOPED_TRACE(std::string(fmt) + " of " + c_library("%.17g", x));
      ASSERT_EQ(plat::format(fmt, x), c_library(fmt, x));
    }
}

TEST(Format, IntegersTextsCharactersAndLiteralsAsTheCLibraryWritesThem) {
  // The smallest int is written as a subtraction because 2147483648 itself does not fit an int.
  const int ints[] = {0, 1, -1, 7, -42, 99, 100, 12345, -2147483647 - 1, 2147483647};
  // Precision has its own rules for integers: %.3d of 7 is "007", and %.0d of 0 prints no digits
  // at all.
  const char* int_formats[] = {"%d",   "%2d",   "%3d",  "%4d", "%-4d|",  "%04d", "%+d",  "% d",
                               "%.3d", "%6.3d", "%.0d", "%i",  "%-+5i|", "%u",   "%05u", "%hd"};
  for (const char* fmt : int_formats)
    for (int i : ints) {
      SCOPED_TRACE(std::string(fmt) + " of " + std::to_string(i));
      ASSERT_EQ(plat::format(fmt, i), c_library(fmt, i));
    }
  const long long longs[] = {0, -1, 123456789012345LL, -9223372036854775807LL - 1};
  for (long long i : longs)
    ASSERT_EQ(plat::format("%lld|%20lld|%-21lld|", i, i, i), c_library("%lld|%20lld|%-21lld|", i, i, i));
  for (long i : {0L, -5L, 4000000000L})
    ASSERT_EQ(plat::format("%ld %8ld", i, i), c_library("%ld %8ld", i, i));

  const char* texts[] = {"", "BUS1", "LNLTAP", "a name longer than ten"};
  const char* text_formats[] = {"%s", "%10s", "%-10s|", "%.3s", "%12.4s", "%-6.2s|", " %s    (#%2d) "};
  for (const char* fmt : text_formats)
    for (const char* t : texts) {
      SCOPED_TRACE(std::string(fmt) + " of '" + t + "'");
      // Only the last format consumes the 7; printf ignores surplus arguments.
      ASSERT_EQ(plat::format(fmt, t, 7), c_library(fmt, t, 7));
    }
  EXPECT_EQ(plat::format("%c%3c%-3c|", 'x', 'y', 'z'), c_library("%c%3c%-3c|", 'x', 'y', 'z'));
  EXPECT_EQ(plat::format("100%% of %*d and %.*f %-*s|", 6, 42, 2, 3.14159, 5, "ab"),
            c_library("100%% of %*d and %.*f %-*s|", 6, 42, 2, 3.14159, 5, "ab"));
  // A negative width from an argument means left-justify, and a negative precision counts as none
  // given: "42    |2.500000".
  EXPECT_EQ(plat::format("%*d|%.*f", -6, 42, -1, 2.5), c_library("%*d|%.*f", -6, 42, -1, 2.5));
  // What the formatter leaves to the C library comes out the same as well.
  EXPECT_EQ(plat::format("%e %g %x %#.0f %5.1Lf", 1234.5, 0.0001, 255, 3.0, 2.25L),
            c_library("%e %g %x %#.0f %5.1Lf", 1234.5, 0.0001, 255, 3.0, 2.25L));
  const std::string long_line(900, 'w');
  EXPECT_EQ(plat::format("%s %7.3f", long_line.c_str(), 1.5), c_library("%s %7.3f", long_line.c_str(), 1.5));
}

TEST(Screen, WritingTextIsPuttingEachOfItsCharacters) {
  struct Window {
    int left, top, right, bottom;
  };
  const Window windows[] = {{1, 1, 80, 25}, {11, 3, 30, 9}, {1, 20, 80, 25}, {70, 1, 80, 2}};
  const char pieces[][24] = {"\r\n", "\n",  "\r", "\b", "\a", "x", "Line Name  ", "0123456789012345678",
                             "\t",   "\x01"};
  unsigned state = 7;
  for (const Window& w : windows) {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
      // The index comes from the high bits, since the low bits of such a generator repeat after
      // short periods.
      state = state * 22695477u + 1u;
      text += pieces[(state >> 16) % (sizeof pieces / sizeof pieces[0])];
    }
    plat::Screen by_write, by_put;
    for (plat::Screen* s : {&by_write, &by_put}) {
      s->textbackground(plat::BLUE);
      s->textcolor(plat::YELLOW);
      s->window(w.left, w.top, w.right, w.bottom);
      s->clear();
    }
    // Chunks of 97 bytes cut across the pieces, so a "\r\n" or a word can be split between two
    // write() calls. The cursor is compared after each chunk.
    for (std::size_t at = 0; at < text.size(); at += 97) {
      const std::string_view chunk = std::string_view(text).substr(at, 97);
      by_write.write(chunk);
      for (char c : chunk) by_put.put(c);
      ASSERT_EQ(by_write.cursor_x(), by_put.cursor_x());
      ASSERT_EQ(by_write.cursor_y(), by_put.cursor_y());
    }
    // The whole screen is compared, so a write that strays outside the window fails too.
    for (int y = 1; y <= plat::Screen::rows; ++y)
      for (int x = 1; x <= plat::Screen::cols; ++x)
        ASSERT_EQ(by_write.at(x, y), by_put.at(x, y)) << x << "," << y;
  }
}

// "outside" fills columns 5 to 11 of row 4, and clearing the window blanks its final "e" in column
// 11. Four lines in a window of three rows scroll it once: r1 is lost and r2 moves up to row 3,
// while columns 5 to 10 stay put.
TEST(Screen, ANarrowWindowScrollsOnlyItsOwnCells) {
  plat::Screen s;
  s.gotoxy(5, 4);
  s.write("outside");
  s.window(11, 3, 30, 5);
  s.clear();
  s.write("r1\r\nr2\r\nr3\r\nr4");
  EXPECT_EQ(s.row(3), std::string(10, ' ') + "r2");
  EXPECT_EQ(s.row(4), "    outsidr3");  // its column 11 lies in the window
  EXPECT_EQ(s.row(5), std::string(10, ' ') + "r4");
}

}  // namespace
