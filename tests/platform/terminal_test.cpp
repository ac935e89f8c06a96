// A program on a real (pseudo-)terminal: its screen drawn, suspended with Ctrl-Z and
// resumed as a shell's job control does it, the terminal's modes at each step, and a
// terminal smaller than the screen. Also the end-of-input line on a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "tests/harness/session.h"

namespace {

// Just enough of an ECMA-48 terminal to read what the console draws: cursor moves,
// colours (ignored), erase, and the alternate screen. A terminal of fewer rows keeps the
// cursor on its last one, as a real one does.
class Terminal {
 public:
  static constexpr int rows = 25, cols = 80;
  explicit Terminal(int height = rows) : height_(std::min(height, rows)) {
    clear(main_);
    clear(alt_);
  }

  void feed(const std::string& bytes) {
    for (char ch : bytes) step(ch);
    seen_ += bytes;
  }
  bool alternate() const { return on_alt_; }
  std::string row(int y) const {
    std::string s = (on_alt_ ? alt_ : main_)[static_cast<std::size_t>(y - 1)];
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  std::string text() const {
    std::string t;
    for (int y = 1; y <= rows; ++y) t += row(y) + "\n";
    return t;
  }
  const std::string& seen() const { return seen_; }

 private:
  using Grid = std::array<std::string, rows>;
  static void clear(Grid& g) { g.fill(std::string(cols, ' ')); }
  Grid& grid() { return on_alt_ ? alt_ : main_; }

  void step(char ch) {
    if (state_ == 1) {
      if (ch == '[') {
        state_ = 2;
        params_.clear();
      } else {
        state_ = 0;
      }
      return;
    }
    if (state_ == 2) {
      if ((ch >= '0' && ch <= '9') || ch == ';' || ch == '?') {
        params_ += ch;
        return;
      }
      state_ = 0;
      csi(ch);
      return;
    }
    if (ch == 0x1b) {
      state_ = 1;
    } else if (ch == '\r') {
      x_ = 1;
    } else if (ch == '\n') {
      if (y_ < height_) ++y_;
    } else if (static_cast<unsigned char>(ch) >= 32) {
      if (x_ <= cols) grid()[static_cast<std::size_t>(y_ - 1)][static_cast<std::size_t>(x_ - 1)] = ch;
      if (x_ < cols) ++x_;
    }
  }
  void csi(char final) {
    if (final == 'H') {
      int r = 1, c = 1;
      std::sscanf(params_.c_str(), "%d;%d", &r, &c);
      y_ = std::max(1, std::min(height_, r));
      x_ = std::max(1, std::min(cols, c));
    } else if (final == 'J' && params_ == "2") {
      clear(grid());
    } else if ((final == 'h' || final == 'l') && params_ == "?1049") {
      on_alt_ = final == 'h';
      if (on_alt_) clear(alt_);
    }
  }

  Grid main_, alt_;
  int height_;
  bool on_alt_ = false;
  int x_ = 1, y_ = 1, state_ = 0;
  std::string params_, seen_;
};

// The program as a shell's job on a pseudo-terminal: a session leader in the shell's
// place puts the program into a process group of its own in the foreground, so that
// Ctrl-Z stops it as it stops a job (the stop of a group without such a parent would be
// discarded).
struct Job {
  int master = -1;
  pid_t shell = -1;
  pid_t program = -1;
  Terminal screen;

  // `trace`, when given, is the file (in `dir`) that standard output goes to, as in
  // `pflow > trace.txt`.
  Job(const std::string& exe, const std::string& dir, int height, const std::string& trace = "",
      const char* argument = nullptr)
      : screen(height) {
    int report[2];
    if (pipe(report) != 0) return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(height);
    size.ws_col = 80;
    shell = forkpty(&master, nullptr, nullptr, &size);
    if (shell == 0) {
      close(report[0]);
      pid_t p = fork();
      if (p == 0) {
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(0, getpid());
        signal(SIGTTOU, SIG_DFL);
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (!trace.empty()) {
          int out = open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
          if (out < 0 || dup2(out, 1) < 0) _exit(126);
          close(out);
        }
        execl(exe.c_str(), exe.c_str(), argument, static_cast<char*>(nullptr));
        _exit(127);
      }
      setpgid(p, p);
      if (write(report[1], &p, sizeof p) != sizeof p) _exit(125);
      int st = 0;
      waitpid(p, &st, 0);
      _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
    }
    close(report[1]);
    if (read(report[0], &program, sizeof program) != sizeof program) program = -1;
    close(report[0]);
  }
  ~Job() {
    if (shell > 0) {
      kill(program, SIGKILL);
      waitpid(shell, nullptr, 0);
    }
    if (master >= 0) close(master);
  }

  // Reads what the program draws until `done` holds, for at most `seconds`.
  bool read_until(const std::function<bool()>& done, int seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      pollfd p{master, POLLIN, 0};
      int ready = poll(&p, 1, 100);
      if (ready <= 0 && std::chrono::steady_clock::now() > end) return false;
      if (ready > 0) {
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) return done();
        screen.feed(std::string(buf, static_cast<std::size_t>(n)));
      }
    }
    return true;
  }
  bool drawn(const std::string& last_row_text) {
    return read_until(
        [&] { return screen.alternate() && screen.text().find(last_row_text) != std::string::npos; });
  }
  void type(const std::string& keys) {
    ASSERT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size()));
  }

  char state() const {
    std::ifstream f("/proc/" + std::to_string(program) + "/stat");
    std::string line;
    std::getline(f, line);
    std::size_t p = line.rfind(')');
    return p == std::string::npos || p + 2 >= line.size() ? '?' : line[p + 2];
  }
  bool wait_state(char want) {
    for (int i = 0; i < 1000; ++i) {
      if (state() == want) return true;
      usleep(10000);
    }
    return false;
  }
  // The line discipline's modes as the program left them: raw keys, or the shell's.
  bool raw_keys() const {
    termios t{};
    tcgetattr(master, &t);
    return (t.c_lflag & (ICANON | ECHO)) == 0;
  }
  bool line_mode_with_echo() const {
    termios t{};
    tcgetattr(master, &t);
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
  }
  // The exit status, reading what the program still draws meanwhile (a full terminal
  // would hold it).
  int status() {
    int st = 0;
    bool reaped = false;
    read_until([&] { return reaped = reaped || waitpid(shell, &st, WNOHANG) == shell; });
    read_until([] { return false; }, 0);
    if (!reaped) waitpid(shell, &st, 0);
    shell = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
};

const std::string kMenu = "         0 for EXIT,   <= 7 to chng/delete a line,    > 7 to add line :";

TEST(Terminal, SuspendGivesTheTerminalBackAndResumeRedrawsTheWholeScreenInRawMode) {
  harness::TempDir dir;
  Job job(std::string(SUITE_BIN_DIR) + "/pflow", dir.path(), 25);
  ASSERT_GT(job.program, 0);
  ASSERT_TRUE(job.drawn(kMenu)) << job.screen.text();
  const std::string before = job.screen.text();
  EXPECT_TRUE(job.raw_keys());

  job.type("\x1a");  // Ctrl-Z
  ASSERT_TRUE(job.wait_state('T'));
  ASSERT_TRUE(job.read_until([&] { return !job.screen.alternate(); }));
  EXPECT_TRUE(job.line_mode_with_echo());
  EXPECT_EQ(job.screen.seen().find("Power Flow Program", job.screen.seen().rfind("\x1b[?1049l")),
            std::string::npos);  // nothing drawn after leaving

  // fg: the shell continues the job. Everything is drawn anew on a cleared screen.
  const std::size_t drawn_before = job.screen.seen().size();
  kill(job.program, SIGCONT);
  ASSERT_TRUE(job.drawn(kMenu)) << job.screen.text();
  EXPECT_EQ(job.screen.text(), before);
  EXPECT_NE(job.screen.seen().find("\x1b[2J", drawn_before), std::string::npos);
  EXPECT_TRUE(job.raw_keys());

  // A key is a key again: -2 and the injection listing's n, without Enter.
  job.type("-2\rn");
  ASSERT_TRUE(job.read_until([&] {
    return job.screen.text().find("Do you want to enter a different p.u. slack bus voltage?(Y/N):") !=
           std::string::npos;
  })) << job.screen.text();

  // Suspended in the middle of the dialogue, resumed, and it goes on to a normal end.
  job.type("\x1a");
  ASSERT_TRUE(job.wait_state('T'));
  kill(job.program, SIGCONT);
  ASSERT_TRUE(job.drawn("Do you want to enter a different p.u. slack bus voltage?(Y/N):"));
  job.type("n");
  for (int page = 0; page < 6; ++page) job.type("k");
  job.type("2\r");
  EXPECT_EQ(job.status(), 0);
  EXPECT_FALSE(job.screen.alternate());
  EXPECT_TRUE(job.line_mode_with_echo());
  EXPECT_NE(harness::read_text(dir.path() + "/p_flow.sss").find("Slack bus inj ="), std::string::npos);
  // The held traces come after the screen is left.
  EXPECT_NE(job.screen.seen().find("return from findbusses", job.screen.seen().rfind("\x1b[?1049l")),
            std::string::npos);
}

TEST(Terminal, CtrlCGivesTheTerminalBackWritesTheHeldTracesAndEndsByTheSignal) {
  harness::TempDir dir;
  Job job(std::string(SUITE_BIN_DIR) + "/pflow", dir.path(), 25);
  ASSERT_TRUE(job.drawn(kMenu));
  const std::string example = harness::read_text(dir.path() + "/p_flow.sss");
  job.type("-1\r");  // in a dialogue: the slack question waits for a key
  ASSERT_TRUE(job.read_until([&] {
    return job.screen.text().find("Do you want to change the slack bus?(Y/N):") != std::string::npos;
  }));
  job.type("\x03");
  EXPECT_EQ(job.status(), 128 + SIGINT);
  EXPECT_FALSE(job.screen.alternate());
  EXPECT_TRUE(job.line_mode_with_echo());
  const std::string& seen = job.screen.seen();
  EXPECT_NE(seen.find("return from findbusses", seen.rfind("\x1b[?1049l")), std::string::npos);
  EXPECT_EQ(harness::read_text(dir.path() + "/p_flow.sss"), example);  // nothing saved
}

TEST(Terminal, SmallTerminalIsSaidAtStartAndTheProgramGoesOnOnlyWhenAgreedOrEnlarged) {
  struct Case {
    const char* answer;  // typed at the question; "" enlarges the window instead
    int status;
    bool started;
  };
  const Case cases[] = {{"y", 0, true}, {"n", 1, false}, {"", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer '") + c.answer + "'");
    harness::TempDir dir;
    Job job(std::string(SUITE_BIN_DIR) + "/pflow", dir.path(), 24);
    ASSERT_GT(job.program, 0);
    ASSERT_TRUE(job.read_until(
        [&] { return job.screen.seen().find("(any other key stops): ") != std::string::npos; }));
    EXPECT_NE(job.screen.seen().find("This terminal has 80x24 and the screen needs 80x25"),
              std::string::npos);
    EXPECT_FALSE(job.screen.alternate());
    if (*c.answer) {
      job.type(c.answer);
    } else {
      winsize size{};
      size.ws_row = 25;
      size.ws_col = 80;
      ioctl(job.master, TIOCSWINSZ, &size);  // the window grows: SIGWINCH
    }
    if (c.started) {
      ASSERT_TRUE(job.drawn(kMenu)) << job.screen.text();
      job.type("0\r");
    }
    EXPECT_EQ(job.status(), c.status);
    EXPECT_EQ(harness::exists(dir.path() + "/p_flow.sss"), c.started);
    EXPECT_TRUE(job.line_mode_with_echo());
  }
}

TEST(Terminal, OnATerminalOneRowShortTheEstimatorResultsScreenLosesAnEmptyRow) {
  harness::TempDir dir;
  Job job(std::string(SUITE_BIN_DIR) + "/stateest", dir.path(), 24);
  ASSERT_TRUE(
      job.read_until([&] { return job.screen.seen().find("(any other key stops): ") != std::string::npos; }));
  job.type("y");
  ASSERT_TRUE(job.drawn(" 0 to run&exit,")) << job.screen.text();
  job.type("-1\r");
  // The last two rows of the screen as they stand, each on a row of its own.
  ASSERT_TRUE(job.read_until([&] {
    return job.screen.row(23) == "A summary of the State Estimation is the file pwr_sys.est" &&
           job.screen.row(24) == "Enter anything to see State Estimator results :";
  })) << job.screen.text();
  EXPECT_EQ(job.screen.row(22), "Standard deviation for bad data test =  0.1000");
}

TEST(Terminal, AResizeDrawsTheWholeScreenAgain) {
  harness::TempDir dir;
  Job job(std::string(SUITE_BIN_DIR) + "/pflow", dir.path(), 25);
  ASSERT_TRUE(job.drawn(kMenu));
  const std::string before = job.screen.text();
  const std::size_t seen = job.screen.seen().size();
  winsize size{};
  size.ws_row = 30;
  size.ws_col = 100;
  ioctl(job.master, TIOCSWINSZ, &size);
  // Every row is written again: the header's first row among them.
  ASSERT_TRUE(job.read_until([&] {
    return job.screen.seen().find("Power Flow Program", seen) != std::string::npos &&
           job.screen.text() == before;
  }));
  job.type("0\r");
  EXPECT_EQ(job.status(), 0);
}

TEST(Terminal, WithTheTraceInAFileARefusedCaseIsSaidOnTheTerminalToo) {
  struct Case {
    const char* program;
    const char* case_file;
    const char* bytes;   // the case file as the program finds it; "" a folder, nullptr missing
    const char* reason;  // the line on the trace and, after the screen, on the terminal
  };
  const Case cases[] = {
      {"pflow", "p_flow.sss", "  7   0\r\n  1 garbage\r\n",
       "p_flow.sss: line record 1: line code: missing (the file ends early)"},
      {"dcarea", "dc_area.sss", "", "dc_area.sss: exists but is not a regular file"},
      {"snapedit", "p_flow.sss", nullptr, "Cannot open input file."},
      // Not the case file: the bus list the estimator writes right after reading it.
      {"stateest", "busname.dat", "", "Cannot open busname file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    harness::TempDir dir;
    const std::string path = dir.path() + "/" + c.case_file;
    if (c.bytes && *c.bytes) {
      harness::write_file(path, c.bytes);
    } else if (c.bytes) {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    const std::string trace = dir.path() + "/trace.txt";
    Job job(std::string(SUITE_BIN_DIR) + "/" + c.program, dir.path(), 25, trace);
    ASSERT_GT(job.program, 0);
    EXPECT_EQ(job.status(), 1);
    EXPECT_FALSE(job.screen.alternate());
    const std::string& seen = job.screen.seen();
    const std::size_t left = seen.rfind("\x1b[?1049l");
    EXPECT_NE(seen.find(c.reason, left == std::string::npos ? 0 : left), std::string::npos) << seen;
    EXPECT_NE(harness::read_text(trace).find(c.reason), std::string::npos);
  }
}

TEST(Terminal, AnArgumentIsAnsweredWithTheUsageWithoutTakingTheScreen) {
  struct Case {
    const char* argument;
    int status;
  };
  for (const Case& c : {Case{"--help", 0}, Case{"-x", 2}}) {
    SCOPED_TRACE(c.argument);
    harness::TempDir dir;
    Job job(std::string(SUITE_BIN_DIR) + "/econ", dir.path(), 25, "", c.argument);
    ASSERT_GT(job.program, 0);
    EXPECT_EQ(job.status(), c.status);
    const std::string& seen = job.screen.seen();
    EXPECT_NE(seen.find("econ dispatches"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("\x1b["), std::string::npos) << seen;  // no screen, no colour
    EXPECT_TRUE(job.line_mode_with_echo());
    EXPECT_FALSE(harness::exists(dir.path() + "/econ.sss"));
  }
}

TEST(Terminal, EndOfInputOnAPipeIsSaidOnALineOfItsOwn) {
  harness::TempDir dir;
  harness::ProcessResult r = harness::run_program("pflow", "", dir.path());
  EXPECT_EQ(r.status, 1);
  const std::string tail = " > 7 to add line : \nend of input: the program stops without saving\n";
  ASSERT_GE(r.err.size(), tail.size());
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
}

}  // namespace
