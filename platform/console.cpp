#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "platform/files.h"
#include "platform/printf_format.h"
#include "platform/text.h"

namespace plat {
namespace {

enum class Mode { Plain, Terminal, Capture };

struct ConsoleState {
  Mode mode = Mode::Plain;
  Screen screen;
  // input
  int in_fd = 0;            // Plain, Terminal
  std::string_view script;  // Capture
  std::size_t script_pos = 0;
  std::string raw;  // bytes read from in_fd but not yet used
  std::size_t raw_pos = 0;
  bool eof = false;
  std::string line;  // line buffer of the formatted reads
  std::size_t pos = 0;
  // output
  std::string trace, console, errors;  // Capture
  std::string held_trace;              // Terminal with standard output on a terminal
  bool hold_trace = false;
  bool drop_trace = false;          // Capture: trace lines go nowhere
  bool plain_at_line_start = true;  // Plain: the console's text on standard error ends a line
  std::string refusal;              // why the program ends, said again after the screen
  // terminal
  int tty_out = -1;
  termios saved{};
  bool raw_mode = false;
  Screen drawn;
  bool drawn_valid = false;
};

ConsoleState default_state;  // before run(): model only, traces to standard output
ConsoleState* g = &default_state;

// ---- terminal drawing --------------------------------------------------------------------
void tty_write(const std::string& s) {
  std::size_t off = 0;
  while (off < s.size()) {
    ssize_t n = ::write(g->tty_out, s.data() + off, s.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    off += static_cast<std::size_t>(n);
  }
}

const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // DOS colour order to ECMA-48 order

// What the signal handlers may touch: plain values set before they are installed, and
// flags the dialogue looks at when it waits for a key. Nothing here allocates or locks.
namespace sig {
constexpr char kEnter[] = "\x1b[?1049h\x1b[2J";  // alternate screen, cleared
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
volatile sig_atomic_t active = 0;  // the terminal is in the program's modes
int tty = -1, in = -1;
termios saved{}, raw{};
bool have_raw = false;
int wake[2] = {-1, -1};               // self-pipe: a handler's byte ends the wait for input
volatile sig_atomic_t redraw = 0;     // resumed or resized: draw the whole screen anew
volatile sig_atomic_t interrupt = 0;  // the signal that ends the program, or 0

void put(const char* s, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(tty, s, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}
void wake_up() {
  if (wake[1] >= 0) {
    ssize_t w = ::write(wake[1], "!", 1);
    (void)w;  // a full pipe already holds a wake-up
  }
}
// The shell's modes back, as any way out leaves them.
void leave() {
  if (!active) return;
  put(kLeave, sizeof kLeave - 1);
  if (have_raw) tcsetattr(in, TCSADRAIN, &saved);
  active = 0;
}
// Raw keys and the program's screen again, when the program owns the terminal (a job
// continued in the background would be stopped by the mode change: it waits for fg).
void enter() {
  if (active || tty < 0 || tcgetpgrp(in) != getpgrp()) return;
  if (have_raw) tcsetattr(in, TCSADRAIN, &raw);
  put(kEnter, sizeof kEnter - 1);
  active = 1;
  redraw = 1;
  wake_up();
}

void install(int signo, void (*handler)(int)) {
  struct sigaction a {};
  a.sa_handler = handler;
  sigemptyset(&a.sa_mask);
  a.sa_flags = 0;  // no SA_RESTART: a blocked read returns and the flags are seen
  sigaction(signo, &a, nullptr);
}

void on_suspend(int) {
  const int saved_errno = errno;
  leave();
  // Stop as the default action would, then take the signal again once continued.
  install(SIGTSTP, SIG_DFL);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  install(SIGTSTP, on_suspend);
  enter();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  enter();
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  redraw = 1;
  wake_up();
  errno = saved_errno;
}

// Ctrl-C, a hang-up or a termination: the terminal is given back at once; the dialogue
// ends at its next wait for input, where the held traces are written out. A second one
// before that ends the program by the default action.
void on_interrupt(int signo) {
  const int saved_errno = errno;
  leave();
  if (interrupt) {
    install(signo, SIG_DFL);
    raise(signo);
  }
  interrupt = signo;
  wake_up();
  errno = saved_errno;
}
}  // namespace sig

struct Interrupted {
  int signo;
};

void render() {
  if (g->mode != Mode::Terminal || !sig::active) return;
  std::string out = "\x1b[?25l";
  int cur_fg = -1, cur_bg = -1;
  int px = -1, py = -1;
  for (int y = 1; y <= Screen::rows; ++y)
    for (int x = 1; x <= Screen::cols; ++x) {
      const Cell& c = g->screen.at(x, y);
      if (g->drawn_valid && g->drawn.at(x, y) == c) continue;
      if (px != x || py != y) out += format("\x1b[%d;%dH", y, x);
      if (c.fg != cur_fg || c.bg != cur_bg) {
        out += format("\x1b[0;%d;%dm", (c.fg & 8 ? 90 : 30) + kAnsi[c.fg & 7], 40 + kAnsi[c.bg & 7]);
        cur_fg = c.fg;
        cur_bg = c.bg;
      }
      unsigned char ch = static_cast<unsigned char>(c.ch);
      out += (ch >= 32 && ch < 127) ? static_cast<char>(ch) : ' ';
      px = x + 1;
      py = y;
    }
  out += format("\x1b[%d;%dH\x1b[?25h", g->screen.cursor_y(), g->screen.cursor_x());
  tty_write(out);
  g->drawn = g->screen;
  g->drawn_valid = true;
}

// What the handlers asked for, seen where the dialogue waits.
void take_signals() {
  if (sig::interrupt) throw Interrupted{sig::interrupt};
  if (sig::redraw) {
    sig::redraw = 0;
    g->drawn_valid = false;
    render();
  }
}

void restore_terminal() {
  if (g->mode != Mode::Terminal || g->tty_out < 0) return;
  for (int s : {SIGTSTP, SIGCONT, SIGWINCH, SIGINT, SIGTERM, SIGHUP}) sig::install(s, SIG_DFL);
  if (sig::active)
    sig::leave();
  else if (g->raw_mode && tcgetpgrp(g->in_fd) == getpgrp())
    tcsetattr(g->in_fd, TCSADRAIN, &g->saved);
  g->raw_mode = false;
  ::close(g->tty_out);
  g->tty_out = sig::tty = -1;
}

void flush_held_trace() {
  if (!g->held_trace.empty()) {
    std::fwrite(g->held_trace.data(), 1, g->held_trace.size(), stdout);
    g->held_trace.clear();
  }
  std::fflush(stdout);
}

bool terminal_fits(int fd) {
  winsize w{};
  if (ioctl(fd, TIOCGWINSZ, &w) != 0 || w.ws_row == 0 || w.ws_col == 0) return true;  // size unknown
  return w.ws_row >= Screen::rows && w.ws_col >= Screen::cols;
}

// On a terminal smaller than the 80x25 screen a part of each page would be lost: say
// so and go on only when the user agrees or the window grows to fit.
bool user_accepts_small_terminal() {
  if (terminal_fits(g->tty_out)) return true;
  winsize w{};
  ioctl(g->tty_out, TIOCGWINSZ, &w);
  tty_write(
      format("\r\nThis terminal has %dx%d and the screen needs 80x25: a part of it would be lost."
             "\r\nEnlarge the window, or type y to go on anyway (any other key stops): ",
             w.ws_col, w.ws_row));
  for (;;) {
    pollfd p[2] = {{g->in_fd, POLLIN, 0}, {sig::wake[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR) return false;
    if (sig::interrupt) return false;
    if (p[1].revents & POLLIN) {
      char buf[64];
      while (::read(sig::wake[0], buf, sizeof buf) > 0) {
      }
    }
    if (sig::redraw) {
      sig::redraw = 0;
      if (terminal_fits(g->tty_out)) break;
    }
    if (p[0].revents & (POLLIN | POLLHUP)) {
      char key = 0;
      if (::read(g->in_fd, &key, 1) != 1 || (key != 'y' && key != 'Y')) {
        tty_write("\r\n");
        return false;
      }
      break;
    }
  }
  tty_write("\r\n");
  return true;
}

bool start_terminal() {
  if (!isatty(0)) return false;
  int fd = ::open("/dev/tty", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  g->tty_out = sig::tty = fd;
  g->in_fd = sig::in = 0;
  if (sig::wake[0] < 0 && ::pipe(sig::wake) == 0)
    for (int end : sig::wake) fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
  if (tcgetattr(0, &g->saved) == 0) {
    termios t = g->saved;
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    sig::saved = g->saved;
    sig::raw = t;
    if (tcsetattr(0, TCSAFLUSH, &t) == 0) g->raw_mode = sig::have_raw = true;
  }
  g->mode = Mode::Terminal;
  g->hold_trace = isatty(1);
  sig::install(SIGINT, sig::on_interrupt);
  sig::install(SIGTERM, sig::on_interrupt);
  sig::install(SIGHUP, sig::on_interrupt);
  sig::install(SIGWINCH, sig::on_resize);
  return true;
}

// The program's screen on the terminal, and suspending and resuming it.
void enter_screen() {
  sig::put(sig::kEnter, sizeof sig::kEnter - 1);
  sig::active = 1;
  sig::install(SIGTSTP, sig::on_suspend);
  sig::install(SIGCONT, sig::on_continue);
}

// ---- console text ------------------------------------------------------------------------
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

// ---- raw input ---------------------------------------------------------------------------
// Waits until a key can be read, carrying out what the signal handlers asked meanwhile
// (a redraw after a resume or a resize; the end after an interrupt).
void wait_for_input() {
  for (;;) {
    take_signals();
    pollfd p[2] = {{g->in_fd, POLLIN, 0}, {sig::wake[0], POLLIN, 0}};
    int n = ::poll(p, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the read reports it
    }
    if (p[1].revents & POLLIN) {
      char buf[64];
      while (::read(sig::wake[0], buf, sizeof buf) > 0) {
      }
    }
    take_signals();
    if (p[0].revents) return;
  }
}

// ---- raw input (bytes) -----------------------------------------------------------------------------
// Next byte of the input, or -1 at its end.
int next_byte() {
  if (g->mode == Mode::Capture) {
    if (g->script_pos >= g->script.size()) return -1;
    return static_cast<unsigned char>(g->script[g->script_pos++]);
  }
  if (g->raw_pos >= g->raw.size()) {
    if (g->eof) return -1;
    if (g->mode == Mode::Plain) std::fflush(stderr);
    if (g->mode == Mode::Terminal) wait_for_input();
    char buf[4096];
    ssize_t n;
    do n = ::read(g->in_fd, buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      g->eof = true;
      return -1;
    }
    g->raw.assign(buf, static_cast<std::size_t>(n));
    g->raw_pos = 0;
  }
  return static_cast<unsigned char>(g->raw[g->raw_pos++]);
}

bool byte_ready() {
  if (g->mode == Mode::Capture) return g->script_pos < g->script.size();
  if (g->raw_pos < g->raw.size()) return true;
  if (g->mode != Mode::Terminal) return false;
  pollfd p{g->in_fd, POLLIN, 0};
  return ::poll(&p, 1, 30) > 0;
}

[[noreturn]] void end_of_input() {
  throw EndOfInput{};
}

// The rest of an escape sequence after ESC (arrow and function keys): its bytes up to
// the final byte, which lies in 0x40..0x7e but is not the '[' or 'O' that opens one.
void skip_escape_sequence() {
  while (byte_ready()) {
    int d = next_byte();
    if (d >= 0x40 && d <= 0x7e && d != '[' && d != 'O') break;
  }
}

// A formatted read needs more text: read one more line of input into the buffer.
void refill() {
  render();
  std::string add;
  if (g->mode == Mode::Terminal) {
    for (;;) {
      int c = next_byte();
      if (c < 0 || (c == 4 && add.empty())) end_of_input();
      if (c == '\r' || c == '\n') {
        console_text("\r\n");
        add += '\n';
        break;
      }
      if (c == 127 || c == 8) {
        if (!add.empty()) {
          add.pop_back();
          g->screen.put('\b');
          g->screen.put(' ');
          g->screen.put('\b');
        }
      } else if (c == 27) {
        skip_escape_sequence();
      } else if (c >= 32 && c < 127) {
        add += static_cast<char>(c);
        g->screen.put(static_cast<char>(c));
      }
      render();
    }
  } else {
    for (;;) {
      int c = next_byte();
      if (c < 0) end_of_input();  // a line cut off by the end is no answer
      add += static_cast<char>(c);
      if (c == '\n') break;
    }
  }
  g->line.erase(0, g->pos);
  g->pos = 0;
  g->line += add;
}

int peekc(bool may_refill) {
  while (g->pos >= g->line.size()) {
    if (!may_refill) return -1;
    refill();
  }
  return static_cast<unsigned char>(g->line[g->pos]);
}

void skip_blanks(bool may_refill) {
  for (;;) {
    int c = peekc(may_refill);
    if (c < 0 || !is_blank(c)) return;
    ++g->pos;
  }
}

void fail_line() {
  g->line.clear();
  g->pos = 0;
}

// Collects the text of a number that scanf would accept, at most width characters.
std::string number_text(bool real, int width) {
  std::string t;
  auto room = [&] { return width <= 0 || static_cast<int>(t.size()) < width; };
  auto take_digits = [&] {
    int n = 0;
    for (int c = peekc(false); c >= '0' && c <= '9' && room(); c = peekc(false)) {
      t += static_cast<char>(c);
      ++g->pos;
      ++n;
    }
    return n;
  };
  int c = peekc(false);
  if ((c == '+' || c == '-') && room()) {
    t += static_cast<char>(c);
    ++g->pos;
  }
  int digits = take_digits();
  if (real) {
    if (peekc(false) == '.' && room()) {
      t += '.';
      ++g->pos;
      digits += take_digits();
    }
    if (digits > 0 && (peekc(false) == 'e' || peekc(false) == 'E') && room()) {
      // An exponent counts only when digits follow; scanf would have eaten the
      // letter anyway, and so do we.
      t += 'e';
      ++g->pos;
      int s = peekc(false);
      if ((s == '+' || s == '-') && room()) {
        t += static_cast<char>(s);
        ++g->pos;
      }
      if (take_digits() == 0) return {};
    }
  }
  if (digits == 0) return {};
  return t;
}

}  // namespace

// ---- console output ------------------------------------------------------------------------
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

int cprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vformat(fmt, ap);
  va_end(ap);
  console_text(s);
  return static_cast<int>(s.size());
}

void tputs(std::string_view s) {
  if (g->drop_trace) return;
  if (g->mode == Mode::Capture)
    g->trace.append(s);
  else if (g->hold_trace)
    g->held_trace.append(s);
  else
    std::fwrite(s.data(), 1, s.size(), stdout);
}

int tprintf(const char* fmt, ...) {
  if (g->drop_trace) return 0;
  va_list ap;
  va_start(ap, fmt);
  std::string s = vformat(fmt, ap);
  va_end(ap);
  tputs(s);
  return static_cast<int>(s.size());
}

// ---- keyboard --------------------------------------------------------------------------------
int getch() {
  render();
  if (g->mode == Mode::Plain) std::fflush(stderr);
  int c = next_byte();
  if (c < 0 || (g->mode == Mode::Terminal && c == 4)) end_of_input();
  if (c == 27 && g->mode == Mode::Terminal) skip_escape_sequence();
  return c;
}

void discard_input() {
  g->line.clear();
  g->pos = 0;
}

int scan_v(const char* fmt, const std::vector<ScanTarget>& targets) {
  int stored = 0;
  std::size_t next = 0;
  for (const char* f = fmt; *f;) {
    if (is_blank(static_cast<unsigned char>(*f))) {
      while (*f && is_blank(static_cast<unsigned char>(*f))) ++f;
      // A blank at the end of the format skips what the line holds and waits for nothing.
      skip_blanks(*f != '\0');
      continue;
    }
    if (*f != '%' || f[1] == '%') {
      char lit = *f == '%' ? '%' : *f;
      f += (*f == '%') ? 2 : 1;
      if (peekc(true) != static_cast<unsigned char>(lit)) {
        fail_line();
        return stored;
      }
      ++g->pos;
      continue;
    }
    ++f;
    bool suppress = false;
    if (*f == '*') {
      suppress = true;
      ++f;
    }
    int width = 0;
    while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
    while (*f == 'l' || *f == 'h' || *f == 'L') ++f;
    char conv = *f ? *f++ : '\0';
    if (conv == '\0') break;
    const ScanTarget* t = nullptr;
    if (!suppress) {
      if (next >= targets.size()) throw std::logic_error("scan: more conversions than targets");
      t = &targets[next++];
    }
    switch (conv) {
      case 'd':
      case 'i':
      case 'f':
      case 'e':
      case 'g': {
        bool real = conv != 'd' && conv != 'i';
        skip_blanks(true);
        std::string txt = number_text(real, width);
        if (txt.empty()) {
          fail_line();
          return stored;
        }
        if (!t) break;
        if (real) {
          double v = std::strtod(txt.c_str(), nullptr);
          // A value its variable cannot hold is not a number the program can keep: a
          // float of infinity would be saved as "inf", which no reader takes back.
          if (!std::isfinite(v) || (t->kind == ScanTarget::Float && !within_float_limit(v))) {
            fail_line();
            return stored;
          }
          if (t->kind == ScanTarget::Float)
            *static_cast<float*>(t->p) = static_cast<float>(v);
          else if (t->kind == ScanTarget::Double)
            *static_cast<double*>(t->p) = v;
          else
            throw std::logic_error("scan: real conversion into a non-real");
        } else {
          errno = 0;
          long long v = std::strtoll(txt.c_str(), nullptr, 10);
          if (errno == ERANGE || v < -2147483647LL - 1 || v > 2147483647LL) {
            fail_line();
            return stored;
          }
          if (t->kind == ScanTarget::Int)
            *static_cast<int*>(t->p) = static_cast<int>(v);
          else if (t->kind == ScanTarget::Short)
            *static_cast<short*>(t->p) = static_cast<short>(v);
          else
            throw std::logic_error("scan: integer conversion into a non-integer");
        }
        ++stored;
        break;
      }
      case 's': {
        std::string w;
        for (;;) {
          skip_blanks(true);
          w.clear();
          for (int c = peekc(false);
               c >= 0 && !is_blank(c) && (width <= 0 || static_cast<int>(w.size()) < width);
               c = peekc(false)) {
            w += static_cast<char>(c);
            ++g->pos;
          }
          // A NUL byte would cut the name short in every file that holds it: the
          // answer is not taken, and the prompt row asks for another.
          if (w.find('\0') == std::string::npos) break;
          fail_line();
          console_text("\r");
          g->screen.clreol();
          console_text("A name cannot hold a NUL byte; type it again: ");
        }
        if (!t) break;
        if (t->kind != ScanTarget::String) throw std::logic_error("scan: %s into a non-text");
        t->set_text(t->p, w);
        ++stored;
        break;
      }
      case 'c': {
        int c = peekc(true);
        ++g->pos;
        if (!t) break;
        if (t->kind != ScanTarget::Char) throw std::logic_error("scan: %c into a non-char");
        *static_cast<char*>(t->p) = static_cast<char>(c);
        ++stored;
        break;
      }
      default:
        throw std::logic_error(std::string("scan: unsupported conversion %") + conv);
    }
  }
  return stored;
}

int menu_choice(const std::function<void()>& again) {
  for (;;) {
    int choice = 0;
    if (scan("%d", choice) == 1) return choice;
    again();
  }
}

// ---- program lifetime ------------------------------------------------------------------------
void exit_program(int status) {
  throw ProgramExit{status};
}

static void note_refusal(std::string_view line) {
  tputs(line);
  g->refusal.assign(line);
}

void refuse(std::string_view line) {
  note_refusal(line);
  exit_program(1);
}

// The one line on standard error with which the program stops, status 1.
static int stop(const char* message) {
  render();
  if (g->mode == Mode::Capture)
    g->errors += message;
  else {
    restore_terminal();
    // A prompt waits at the end of its line: the message takes a line of its own.
    if (!g->plain_at_line_start) std::fputc('\n', stderr);
    std::fputs(message, stderr);
  }
  return 1;
}

static int guarded(int (*program_main)()) {
  try {
    return program_main();
  } catch (const ProgramExit& e) {
    return e.status;
  } catch (const EndOfInput&) {
    return stop("end of input: the program stops without saving\n");
  } catch (const FileFormatError& e) {
    note_refusal(std::string(e.what()) + "\n");
    return 1;
  } catch (const NonFiniteNumber&) {
    return stop("a result is not a finite number: the program stops without saving\n");
  }
}

int run(int (*program_main)()) {
  static ConsoleState real;
  g = &real;
  // Into files and pipes the text goes in large writes, not one per line or per
  // prompt; the console's text is flushed before every wait for input.
  if (!isatty(1)) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  if (!isatty(2)) std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
  if (!start_terminal()) {
    g->mode = Mode::Plain;
  } else if (!user_accepts_small_terminal()) {
    restore_terminal();
    return 1;
  } else {
    enter_screen();
  }
  int status;
  try {
    status = guarded(program_main);
  } catch (const Interrupted& i) {
    // Ended as the signal's default action ends a program, once the traces are out.
    restore_terminal();
    flush_held_trace();
    std::fflush(stderr);
    std::signal(i.signo, SIG_DFL);
    std::raise(i.signo);
    return 128 + i.signo;
  } catch (const std::exception& e) {
    restore_terminal();
    flush_held_trace();
    std::fprintf(stderr, "internal error: %s\n", e.what());
    return 70;
  }
  render();
  restore_terminal();
  flush_held_trace();
  // Held traces have just shown it; in a pipe the trace is the user's to read.
  if (g->mode == Mode::Terminal && !g->hold_trace && !g->refusal.empty())
    std::fputs(g->refusal.c_str(), stderr);
  std::fflush(stderr);
  return status;
}

struct CaptureScope::State {
  ConsoleState console;
  ConsoleState* previous;
  std::string input;
};

CaptureScope::CaptureScope(std::string_view input, Traces traces) : state_(new State) {
  state_->console.drop_trace = traces == Traces::Dropped;
  state_->input.assign(input);
  state_->console.mode = Mode::Capture;
  state_->console.script = state_->input;
  state_->previous = g;
  g = &state_->console;
}
CaptureScope::~CaptureScope() {
  g = state_->previous;
  delete state_;
}
const std::string& CaptureScope::trace() const {
  return state_->console.trace;
}
const std::string& CaptureScope::console() const {
  return state_->console.console;
}
const std::string& CaptureScope::errors() const {
  return state_->console.errors;
}
const Screen& CaptureScope::screen() const {
  return state_->console.screen;
}

CapturedRun run_captured(int (*program_main)(), std::string_view input) {
  CaptureScope scope(input);
  CapturedRun r;
  r.status = guarded(program_main);
  r.trace = scope.trace();
  r.console = scope.console();
  r.errors = scope.errors();
  r.screen = scope.screen();
  return r;
}

}  // namespace plat
