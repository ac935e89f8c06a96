#include "platform/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/files.h"
#include "platform/random.h"
#include "platform/screen.h"

using plat::Screen;

TEST(Screen, CarriageReturnLineFeedAndWrap) {
  Screen s;
  s.write("abc\ndef");  // LF moves down without returning
  EXPECT_EQ(s.row(1), "abc");
  EXPECT_EQ(s.row(2), "   def");
  s.write("\rX");
  EXPECT_EQ(s.row(2), "X  def");
  s.clear();
  s.write(std::string(86, 'h'));  // past column 80 continues on the next row
  EXPECT_EQ(s.row(1), std::string(80, 'h'));
  EXPECT_EQ(s.row(2), "hhhhhh");
  EXPECT_EQ(s.cursor_x(), 7);
  s.clear();
  s.write(std::string(80, 'x'));  // exactly 80 leaves the cursor on the next row
  EXPECT_EQ(s.cursor_y(), 2);
  EXPECT_EQ(s.cursor_x(), 1);
}

TEST(Screen, BottomRowScrollsAndColoursStick) {
  Screen s;
  s.textbackground(plat::BLUE);
  s.textcolor(plat::YELLOW);
  s.clear();
  for (int i = 1; i <= 25; ++i) s.write("\r\nrow" + std::to_string(i));
  EXPECT_EQ(s.row(1), "row1");  // 25 newlines from row 1: one scroll
  EXPECT_EQ(s.row(25), "row25");
  EXPECT_EQ(s.at(1, 25).fg, plat::YELLOW);
  EXPECT_EQ(s.at(80, 25).bg, plat::BLUE);  // the scrolled-in row takes the background
}

TEST(Screen, WindowThatDoesNotFitIsRefused) {
  Screen s;
  s.gotoxy(10, 5);
  s.window(7, 7, 150, 40);
  s.window(7, 7, 89, 40);
  s.write("x");
  EXPECT_EQ(s.at(10, 5).ch, 'x');
  s.window(11, 3, 20, 4);  // one that fits moves the origin
  s.clear();
  s.write("ab");
  EXPECT_EQ(s.at(11, 3).ch, 'a');
  EXPECT_EQ(s.wherex(), 3);
}

TEST(Keyboard, LeftoverOfALineStaysForFormattedReadsNotKeys) {
  plat::CaptureScope cap("5 7\ny8\n");
  int a = 0, b = 0;
  EXPECT_EQ(plat::scan("%d", a), 1);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(plat::getch(), 'y');  // the key comes from the input, not from " 7"
  EXPECT_EQ(plat::scan("%d", b), 1);
  EXPECT_EQ(b, 7);  // the leftover of the first line
  EXPECT_EQ(plat::scan("%d", b), 1);
  EXPECT_EQ(b, 8);
}

TEST(Keyboard, WidthsCharsWordsAndDiscard) {
  plat::CaptureScope cap("-10\nabcdefghijklmnop rest\nY\nignored words\n42\n");
  int n = 0;
  EXPECT_EQ(plat::scan("%2d", n), 1);
  EXPECT_EQ(n, -1);  // the sign counts in the width
  EXPECT_EQ(plat::scan("%d", n), 1);
  EXPECT_EQ(n, 0);
  Name10 name;
  std::string w;
  EXPECT_EQ(plat::scan("%s %s", name, w), 2);
  EXPECT_EQ(name.str(), "abcdefghi");  // cut to the field, never past it
  EXPECT_EQ(w, "rest");
  char c = 0;
  plat::discard_input();
  EXPECT_EQ(plat::scan("%c", c), 1);
  EXPECT_EQ(c, 'Y');
  plat::discard_input();
  std::string word;
  EXPECT_EQ(plat::scan("%20s", word), 1);
  EXPECT_EQ(word, "ignored");
  plat::discard_input();
  EXPECT_EQ(plat::scan("%d", n), 1);
  EXPECT_EQ(n, 42);
}

TEST(Keyboard, BadNumberKeepsValueAndDiscardsTheLine) {
  plat::CaptureScope cap("1.5 x 3\nabc 4\n9\n");
  float r = 0, s = -1, t = -1;
  EXPECT_EQ(plat::scan("%f %f %f", r, s, t), 1);
  EXPECT_FLOAT_EQ(r, 1.5f);
  EXPECT_EQ(s, -1.0f);
  EXPECT_EQ(t, -1.0f);
  int n = 77;
  EXPECT_EQ(plat::scan("%d", n), 0);  // "abc 4": nothing stored, the line dropped
  EXPECT_EQ(n, 77);
  EXPECT_EQ(plat::scan("%d", n), 1);
  EXPECT_EQ(n, 9);
}

TEST(Keyboard, RealBeyondItsTargetsRangeKeepsValueAndDiscardsTheLine) {
  plat::CaptureScope cap("2 3.5e38 7\n1e400\n-1e39\n3.4e38\n");
  float a = -1, b = -1, c = -1;
  EXPECT_EQ(plat::scan("%f %f %f", a, b, c), 1);
  EXPECT_EQ(a, 2.0f);
  EXPECT_EQ(b, -1.0f);
  EXPECT_EQ(c, -1.0f);
  double d = 5;
  EXPECT_EQ(plat::scan("%lf", d), 0);
  EXPECT_EQ(d, 5.0);
  EXPECT_EQ(plat::scan("%lf", d), 1);  // within a double's range
  EXPECT_EQ(d, -1e39);
  EXPECT_EQ(plat::scan("%f", a), 1);
  EXPECT_FLOAT_EQ(a, 3.4e38f);
  // What the answer takes, the case-file reader takes back from its printed form.
  plat::CaptureScope cap3("3.4e38 -3.4e38 3.3999999e38 3.41e38\n");
  float lim[4] = {0, 0, 0, -7};
  EXPECT_EQ(plat::scan("%f %f %f %f", lim[0], lim[1], lim[2], lim[3]), 3);
  EXPECT_EQ(lim[3], -7.0f);
  for (int i = 0; i < 3; ++i)
    for (const char* fmt : {"%f", "%.3e", "%.1e", "%g", "%12.4f"}) {
      const std::string text = plat::format(fmt, double(lim[i]));
      plat::FieldReader back(text, "x.sss");
      EXPECT_NO_THROW(back.real("v")) << text;
    }
  plat::CaptureScope cap2("99999999999\n");
  int n = 5;
  EXPECT_EQ(plat::scan("%d", n), 0);  // beyond 32 bits
  EXPECT_EQ(n, 5);
}

TEST(Keyboard, NameWithANulByteIsNotStoredAndAskedAgain) {
  using namespace std::string_literals;
  plat::CaptureScope cap("AB\0C\nGOOD\n"s);
  Name10 n = "OLD";
  EXPECT_EQ(plat::scan("%s", n), 1);
  EXPECT_EQ(n.str(), "GOOD");
  EXPECT_NE(cap.console().find("A name cannot hold a NUL byte; type it again: "), std::string::npos);
  plat::CaptureScope cut("\0\n"s);
  std::string title = "T";
  EXPECT_THROW(plat::scan("%20s", title), plat::EndOfInput);  // nothing else came
  EXPECT_EQ(title, "T");
}

TEST(Keyboard, EndOfInputEndsTheProgramWithStatus1) {
  static int reached;
  reached = 0;
  auto prog = +[]() -> int {
    int n;
    plat::scan("%d", n);
    reached = 1;
    plat::getch();
    reached = 2;
    return 0;
  };
  plat::CapturedRun r = plat::run_captured(prog, "3\n");
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("end of input"), std::string::npos);
  // A last line without its line end is an answer cut off: end of input as well.
  auto two_answers = +[]() -> int {
    int n = 0;
    plat::scan("%d", n);
    reached = 1;
    plat::scan("%d", n);
    reached = 2;
    return 0;
  };
  for (const char* script : {"3\n-", "3\n12", "3\n "}) {
    reached = 0;
    r = plat::run_captured(two_answers, script);
    EXPECT_EQ(reached, 1) << script;
    EXPECT_EQ(r.status, 1) << script;
    EXPECT_NE(r.errors.find("end of input"), std::string::npos) << script;
  }
}

TEST(Trace, CapturedSeparatelyFromConsole) {
  auto prog = +[]() -> int {
    plat::cprintf("\r\n screen %d", 1);
    plat::tprintf("trace %d\n", 2);
    plat::exit_program(3);
  };
  plat::CapturedRun r = plat::run_captured(prog, "");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.trace, "trace 2\n");
  EXPECT_EQ(r.console, "\n screen 1");
  EXPECT_EQ(r.screen.row(2), " screen 1");
}

// Where the trace lines go nowhere, nothing built only to be traced needs building.
TEST(Trace, DroppedTracesAreNotKept) {
  EXPECT_TRUE(plat::traces_kept());
  {
    plat::CaptureScope nowhere("", plat::CaptureScope::Traces::Dropped);
    EXPECT_FALSE(plat::traces_kept());
    EXPECT_EQ(plat::tprintf("trace %d\n", 1), 0);
    plat::tputs("trace 2\n");
    EXPECT_EQ(nowhere.trace(), "");
    plat::CaptureScope kept;
    EXPECT_TRUE(plat::traces_kept());
  }
  EXPECT_TRUE(plat::traces_kept());
}

TEST(Random, LinearCongruentialSequenceFromState1) {
  plat::Lcg g;
  EXPECT_EQ(g.next(), 346);
  EXPECT_EQ(g.next(), 130);
  EXPECT_EQ(g.next(), 10982);
}

// A real that is not finite never reaches a screen, a trace or a file: the formatter
// finds it by walking the format as printf does, whatever the arguments before it.
TEST(Format, RealThatIsNotFiniteEndsTheProgramBeforeItIsWritten) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  EXPECT_THROW(plat::format("%f", inf), plat::NonFiniteNumber);
  EXPECT_THROW(plat::format("%d %s %7.3f", 3, "x", -inf), plat::NonFiniteNumber);
  EXPECT_THROW(plat::format("%*d %ld %c %10.4e", 4, 7, 8L, 'c', nan), plat::NonFiniteNumber);
  EXPECT_THROW(plat::format("%lld %zu %g", 1LL, std::size_t{2}, nan), plat::NonFiniteNumber);
  EXPECT_EQ(plat::format("%%f %d %s %.1f", 5, "inf", 2.25), "%f 5 inf 2.2");
  // Neither the screen nor the trace keeps the text formatted before the number.
  for (bool on_trace : {false, true}) {
    plat::CapturedRun r = plat::run_captured(
        on_trace ? +[]() -> int {
          plat::tprintf("before\n");
          plat::tprintf("x %d = %7.4f\n", 1, -std::numeric_limits<double>::infinity());
          return 0;
        }
                 : +[]() -> int {
                     plat::tprintf("before\n");
                     plat::cprintf("x = %7.4f\n", std::numeric_limits<float>::infinity());
                     return 0;
                   },
        "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.trace, "before\n");
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(r.screen.row(1), "");
    EXPECT_EQ(r.errors, "a result is not a finite number: the program stops without saving\n");
  }
}
