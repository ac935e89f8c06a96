// The screen calls of the DOS console: text mode, cursor, colours, window and text at
// the cursor, all on the screen model; the text goes beside it as plain text to
// standard error without a terminal, or into the capture of a test.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/console_state.h"

namespace plat {
namespace detail {
namespace {

// Calls put(piece) for the text between the carriage returns.
template <typename Put>
void without_returns(std::string_view s, Put put) {
  for (std::size_t start = 0; start < s.size();) {
    std::size_t cr = s.find('\r', start);
    if (cr == std::string_view::npos) cr = s.size();
    if (cr > start) put(s.substr(start, cr - start));
    start = cr + 1;
  }
}

}  // namespace

void console_text(std::string_view s) {
  g->screen.write(s);
  if (g->mode == Mode::Plain) {
    without_returns(s, [](std::string_view piece) {
      std::fwrite(piece.data(), 1, piece.size(), stderr);
      g->plain_at_line_start = piece.back() == '\n';
    });
  } else if (g->mode == Mode::Capture) {
    without_returns(s, [](std::string_view piece) { g->console.append(piece); });
  }
}

}  // namespace detail

using namespace detail;

void textmode_c80() {
  g->screen.reset();
}
void normal_cursor() {}
void clrscr() {
  g->screen.clear();
}
void gotoxy(int x, int y) {
  g->screen.gotoxy(x, y);
}
void clreol() {
  g->screen.clreol();
}
void textcolor(int c) {
  g->screen.textcolor(c);
}
void textbackground(int c) {
  g->screen.textbackground(c);
}
void window(int l, int t, int r, int b) {
  g->screen.window(l, t, r, b);
}
int wherex() {
  return g->screen.wherex();
}
int wherey() {
  return g->screen.wherey();
}
void cputs(std::string_view s) {
  console_text(s);
}
const Screen& screen() {
  return g->screen;
}
void leave_console() {
  textbackground(BLACK);
  textcolor(WHITE);
  clrscr();
}

int cprintf(const char* fmt, ...) {
  static std::string text;  // stays allocated from call to call
  text.clear();
  va_list ap;
  va_start(ap, fmt);
  vformat_append(text, fmt, ap);
  va_end(ap);
  console_text(text);
  return static_cast<int>(text.size());
}

}  // namespace plat
