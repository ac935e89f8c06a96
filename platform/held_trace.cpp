// Trace lines on standard output: captured in a test, dropped when nobody reads them,
// held while the screen is shown on a terminal that standard output shares, and written
// out once the screen is left.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/console_state.h"

namespace plat {
namespace detail {

void flush_held_trace() {
  if (!g->held_trace.empty()) {
    std::fwrite(g->held_trace.data(), 1, g->held_trace.size(), stdout);
    g->held_trace.clear();
  }
  std::fflush(stdout);
}

}  // namespace detail

using namespace detail;

bool traces_kept() {
  return !g->drop_trace;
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

// Formatted where the line goes: into the capture or the held traces directly, or
// through one buffer that stays allocated from line to line.
int tprintf(const char* fmt, ...) {
  if (g->drop_trace) return 0;
  static std::string line;
  const bool direct = g->mode == Mode::Capture || g->hold_trace;
  std::string& to = g->mode == Mode::Capture ? g->trace : g->hold_trace ? g->held_trace : line;
  if (!direct) line.clear();
  const std::size_t before = to.size();
  va_list ap;
  va_start(ap, fmt);
  vformat_append(to, fmt, ap);
  va_end(ap);
  if (!direct) std::fwrite(line.data(), 1, line.size(), stdout);
  return static_cast<int>(to.size() - before);
}

}  // namespace plat
