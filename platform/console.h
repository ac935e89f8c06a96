// The program's one console, keyboard and trace stream: the DOS text-mode services the
// programs were written for, on a terminal or on pipes.
//
// On a terminal the 80x25 screen model is drawn with ECMA-48 sequences on the
// alternate screen and keys are read raw; typed answers are echoed at the cursor.
// Without a terminal the console's text goes to standard error as plain text and keys
// and answers come from standard input. Trace lines go to standard output, never onto
// the drawn screen (on a terminal they are held back until the program ends).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/screen.h"
#include "platform/table.h"

#define PLAT_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

namespace plat {

// ---- console output ---------------------------------------------------------------
void textmode_c80();  // 80x25 colour text mode: light grey on black, cleared
void normal_cursor();
void clrscr();
void gotoxy(int x, int y);
void clreol();
void textcolor(int colour);
void textbackground(int colour);
void window(int left, int top, int right, int bottom);  // refused when it does not fit
int wherex();
int wherey();
void cputs(std::string_view text);
int cprintf(const char* fmt, ...) PLAT_PRINTF(1, 2);
const Screen& screen();
// How a program leaves its screens: white on black, cleared.
void leave_console();

// ---- trace output (standard output) ---------------------------------------------------
int tprintf(const char* fmt, ...) PLAT_PRINTF(1, 2);
void tputs(std::string_view text);
// Whether trace lines go anywhere: false while a CaptureScope drops them, when a text
// built only to be traced (a matrix, row by row) need not be built.
bool traces_kept();

// printf into a string, for the few texts that are built before they are written.
std::string format(const char* fmt, ...) PLAT_PRINTF(1, 2);
std::string vformat(const char* fmt, va_list ap) PLAT_PRINTF(1, 0);

// ---- keyboard -------------------------------------------------------------------------
// One key, without echo. Keys never see what a formatted read left on its line.
int getch();
// Forget what the last formatted read left on its line.
void discard_input();

// A target of a formatted read.
struct ScanTarget {
  enum Kind { Int, Short, Float, Double, Char, String } kind;
  void* p;
  void (*set_text)(void* p, std::string_view s) = nullptr;
};
inline ScanTarget scan_target(int& x) {
  return {ScanTarget::Int, &x};
}
inline ScanTarget scan_target(short& x) {
  return {ScanTarget::Short, &x};
}
inline ScanTarget scan_target(float& x) {
  return {ScanTarget::Float, &x};
}
inline ScanTarget scan_target(double& x) {
  return {ScanTarget::Double, &x};
}
inline ScanTarget scan_target(char& x) {
  return {ScanTarget::Char, &x};
}
inline ScanTarget scan_target(std::string& x) {
  return {ScanTarget::String, &x,
          [](void* p, std::string_view s) { static_cast<std::string*>(p)->assign(s); }};
}
template <int N>
ScanTarget scan_target(Name<N>& x) {
  return {ScanTarget::String, &x, [](void* p, std::string_view s) { *static_cast<Name<N>*>(p) = s; }};
}

int scan_v(const char* fmt, const std::vector<ScanTarget>& targets);

// A formatted answer with scanf's rules ("%d", "%f", "%s", "%c", widths such as "%2d"
// and "%20s", blanks and literal characters). Returns the number of fields stored. A
// field that does not parse leaves its variable and the fields after it unchanged and
// discards the rest of the line. A "%s" into a Name keeps what fits the field.
template <typename... T>
int scan(const char* fmt, T&... args) {
  return scan_v(fmt, std::vector<ScanTarget>{scan_target(args)...});
}

// The choice at a numbered menu, read with "%d". An answer that is not a number
// chooses nothing: again() shows the menu's invalid-item message or its prompt once
// more, and the choice is read anew (end of input still ends the program).
int menu_choice(const std::function<void()>& again);

// ---- program lifetime -------------------------------------------------------------------
// Thrown to end the program from anywhere in its dialogue; caught by run().
struct ProgramExit {
  int status;
};
struct EndOfInput {};
// A number that is not finite was about to be shown, traced or saved: what a reader
// could not take back. Ends the program with status 1, nothing saved.
struct NonFiniteNumber {
  const char* format;
};

[[noreturn]] void exit_program(int status);
// Ends the program with status 1 on a one-line reason (a case file refused, an input
// file missing): the line goes to the trace, and to the terminal too when the trace
// goes to a file, where the user would not see why the program ended.
[[noreturn]] void refuse(std::string_view line);

// Runs the main routine of the program `name` on the real console (terminal or pipes)
// and returns its exit status. The terminal is restored on every way out. Started with
// arguments, the program answers with its usage instead (platform/usage.h).
int run(int (*program_main)(), std::string_view name, int argc, const char* const* argv);

// ---- in-process runs (tests) ----------------------------------------------------------------
struct CapturedRun {
  int status = 0;
  std::string trace;    // standard output
  std::string console;  // the console's text as it was written, "\r" removed
  std::string errors;   // one-line messages that would go to standard error
  Screen screen;        // the final screen
};
// Runs program_main with the given input (keys and answers) and captures everything.
CapturedRun run_captured(int (*program_main)(), std::string_view input);

// While it lives, the console reads the given input and every output is captured
// instead of shown: for tests of routines that print or ask.
class CaptureScope {
 public:
  // Dropped: trace lines are neither formatted nor kept (benchmarks of the computing
  // routines).
  enum class Traces { Kept, Dropped };
  explicit CaptureScope(std::string_view input = "", Traces traces = Traces::Kept);
  ~CaptureScope();
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;
  const std::string& trace() const;
  const std::string& console() const;
  const std::string& errors() const;
  const Screen& screen() const;

 private:
  struct State;
  State* state_;
};

}  // namespace plat
