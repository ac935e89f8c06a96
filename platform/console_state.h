// What the files of the console layer share: the one console state (the screen model,
// the input buffers, where the text and the traces go, the terminal's saved modes) and
// the few internal calls one concern makes into another. Not for the programs: they
// use platform/console.h.
#pragma once

#include <termios.h>

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/screen.h"

namespace plat::detail {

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

// The console in use: the real one after run(), a captured one in a CaptureScope, and
// before either a model whose traces go to standard output.
extern ConsoleState* g;

// Thrown at a wait for input after Ctrl-C, a hang-up or a termination.
struct Interrupted {
  int signo;
};

// ---- terminal (terminal.cpp) ----
// Draws what changed in the screen model since the last drawing (on a terminal only).
void render();
// Raw keys and the handlers of interrupts and resizes when standard input is a
// terminal; false without one.
bool start_terminal();
// On a terminal smaller than the screen: whether the user goes on anyway (or enlarged it).
bool user_accepts_small_terminal();
// The alternate screen, and the handlers of suspend and resume.
void enter_screen();
// The shell's modes back and the handlers uninstalled; safe to call more than once.
void restore_terminal();
// Waits until a key can be read, carrying out what the signal handlers asked meanwhile.
void wait_for_input();

// ---- screen output (screen_output.cpp) ----
// Text at the cursor of the model, and as plain text or captured text beside it.
void console_text(std::string_view s);

// ---- guarded formatting (guarded_format.cpp) ----
// Appends the formatted text to out; a real argument that is not finite throws
// NonFiniteNumber with out as it was.
void vformat_append(std::string& out, const char* fmt, va_list ap) PLAT_PRINTF(2, 0);

// ---- held traces (held_trace.cpp) ----
// Writes out the traces held while the screen was shown.
void flush_held_trace();

}  // namespace plat::detail
