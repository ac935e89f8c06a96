/*
 * Gives tests scoped process state, small file helpers and a child-process runner. The two classes
 * change process-wide settings in their constructors and undo them in their destructors, so nested
 * objects must end in reverse order. The runner passes input and collects both output streams
 * through temporary files, using the same file helpers as the tests.
 */
#include "tests/harness/session.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace harness {

TempDir::TempDir() {
  previous_ = fs::current_path().string();
  std::string tmpl = (fs::temp_directory_path() / "suite-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs this writable buffer, which afterwards holds
  // the real name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  fs::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Step out before deleting the folder; the error_code overloads keep the destructor from
  // throwing.
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
  old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit r{};
  getrlimit(RLIMIT_FSIZE, &r);
  old_soft_ = r.rlim_cur;
  // Only the soft limit drops: an unprivileged process may raise it again up to the unchanged hard
  // limit.
  r.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &r) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
  rlimit r{};
  getrlimit(RLIMIT_FSIZE, &r);
  r.rlim_cur = old_soft_;
  setrlimit(RLIMIT_FSIZE, &r);
  std::signal(SIGXFSZ, old_handler_);
}

void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string read_text(const std::string& name) {
  std::string raw = read_file(name), out;
  // Only a CR directly before LF is dropped: "a\r\r\nb" becomes "a\r\nb", and a lone or final CR
  // stays.
  for (std::size_t i = 0; i < raw.size(); ++i)
    if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) out += raw[i];
  return out;
}

bool exists(const std::string& name) {
  return fs::exists(name);
}

std::string source_path(const std::string& relative) {
  return std::string(SUITE_SOURCE_DIR) + "/" + relative;
}

ProcessResult run_program(const std::string& program, const std::string& input, const std::string& dir,
                          const std::map<std::string, std::string>& env,
                          const std::vector<std::string>& args) {
  std::string exe = std::string(SUITE_BIN_DIR) + "/" + program;
  // The pid separates parallel test processes; calls within one process reuse these names, so they
  // must not overlap.
  std::string base = (fs::temp_directory_path() / ("suite-io-" + std::to_string(getpid()))).string();
  std::string in_path = base + ".in", out_path = base + ".out", err_path = base + ".err";
  write_file(in_path, input);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and stdio buffers inherited from the parent.
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    // Detach from any controlling terminal so the program sees pipes only.
    setsid();
    std::vector<char*> argv{exe.data()};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProcessResult r;
  // Death by signal 11 gives 139; 127 can also mean that setup or execv failed.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return r;
}

}  // namespace harness
