// A program's lifetime on the console: run() sets the console up for the terminal or
// for pipes, runs the program's main routine and restores the terminal on every way
// out; tests run it captured instead.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/console_state.h"
#include "platform/files.h"
#include "platform/usage.h"

namespace plat {
namespace detail {
namespace {
ConsoleState default_state;  // before run(): model only, traces to standard output
}  // namespace
ConsoleState* g = &default_state;
}  // namespace detail

using namespace detail;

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

// Whether standard output and standard error are one file (`prog > f 2>&1`, or both on
// the terminal of a piped run), where a line said on both would stand twice.
static bool trace_is_screen() {
  struct stat out {
  }, err{};
  return ::fstat(1, &out) == 0 && ::fstat(2, &err) == 0 && out.st_dev == err.st_dev &&
         out.st_ino == err.st_ino;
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

int run(int (*program_main)(), std::string_view name, int argc, const char* const* argv) {
  // The programs take no arguments: one is answered before any file or the terminal
  // is touched.
  if (argc > 1) return answer_arguments(name, argc, argv);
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
  // Held traces have just shown it on the terminal; otherwise the screen (the terminal, or
  // standard error in a pipe) says it too, unless the trace is that same file.
  if (!g->refusal.empty() && !(g->mode == Mode::Terminal && g->hold_trace) && !trace_is_screen()) {
    if (g->mode == Mode::Plain && !g->plain_at_line_start) std::fputc('\n', stderr);
    std::fputs(g->refusal.c_str(), stderr);
  }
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