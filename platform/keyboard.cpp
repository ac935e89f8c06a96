// Keys and formatted answers: one input stream read a byte at a time for a key and a
// line at a time for the scanf-like reads, whose leftovers stay on their line.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/console_state.h"
#include "platform/text.h"

namespace plat {
namespace detail {
namespace {

// ---- raw input: bytes of the stream, and the line buffer of the formatted reads ----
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
}  // namespace detail

using namespace detail;

// ---- keys and answers ----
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

}  // namespace plat
