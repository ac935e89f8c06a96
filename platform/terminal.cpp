// The terminal: raw keys and the shell's modes, the program's screen on the alternate
// screen drawn from the model, the signals that suspend, resume, resize or end the
// program, and the wait for a key that carries out what they asked.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/console_state.h"

namespace plat::detail {
namespace {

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

}  // namespace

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

namespace {

bool terminal_fits(int fd) {
  winsize w{};
  if (ioctl(fd, TIOCGWINSZ, &w) != 0 || w.ws_row == 0 || w.ws_col == 0) return true;  // size unknown
  return w.ws_row >= Screen::rows && w.ws_col >= Screen::cols;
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

}  // namespace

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

}  // namespace plat::detail
