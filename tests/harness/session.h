// Scripted sessions: run a program in a fresh folder with a script of keys and answers,
// then look at what it wrote, traced and left on the screen.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/console.h"

namespace harness {

// A fresh temporary folder that is the current directory while the object lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_, previous_;
};

// While it lives, no file of this process may grow beyond `bytes`: a full disk that
// even root meets. A write past the limit fails (SIGXFSZ is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long old_soft_;
  void (*old_handler_)(int);
};

void write_file(const std::string& name, const std::string& bytes);
// The file's bytes as stored (CR LF line ends included), or "" when it is missing.
std::string read_file(const std::string& name);
// The file's text with CR LF read as LF.
std::string read_text(const std::string& name);
bool exists(const std::string& name);

// Runs a program's main routine in-process in the current directory.
inline plat::CapturedRun run_session(int (*program_main)(), const std::string& script) {
  return plat::run_captured(program_main, script);
}

struct ProcessResult {
  int status = -1;
  std::string out;  // standard output: the trace
  std::string err;  // standard error: the console text without a terminal
};
// Runs the built executable `program` in folder `dir` with `input` on a pipe.
// `env` entries are set in the child's environment (PATH among them); `args` are its
// command-line arguments.
ProcessResult run_program(const std::string& program, const std::string& input, const std::string& dir,
                          const std::map<std::string, std::string>& env = {},
                          const std::vector<std::string>& args = {});

// Path of a file below the source tree, for fixtures: source_path("tests/loadflow/x").
std::string source_path(const std::string& relative);

}  // namespace harness
