#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/harness/session.h"

using harness::TempDir;

TEST(TextFile, WritesCrLfAndReadsBothLineEnds) {
  TempDir dir;
  plat::TextFile f;
  ASSERT_TRUE(f.open("a.sss", plat::TextFile::Replace));
  // Width 3 pads 7 to "  7" and 0 to "  0"; the "\n" given here reaches the disk as "\r\n".
  f.printf("%3d %3d\n", 7, 0);
  f.puts("x\n");
  ASSERT_TRUE(f.close());
  EXPECT_EQ(harness::read_file("a.sss"), "  7   0\r\nx\r\n");
  // One bare LF and one CR LF in the same file: both must come back as a single "\n".
  harness::write_file("b.sss", "1\n2\r\n");
  EXPECT_EQ(*plat::read_text("b.sss"), "1\n2\n");
  // A missing file gives an empty optional, which a caller can tell from a file that is there but
  // empty.
  EXPECT_FALSE(plat::read_text("missing.sss").has_value());
}

TEST(TextFile, AbandonedOrFailedWriteLeavesTheOldFile) {
  TempDir dir;
  harness::write_file("c.sss", "old\r\n");
  {
    // The block ends f's life without a close(). Only close() may put the new text in place, so
    // the destructor has to drop "new half".
    plat::TextFile f;
    ASSERT_TRUE(f.open("c.sss", plat::TextFile::Replace));
    f.puts("new half");
  }  // end of input or any exit before close
  EXPECT_EQ(harness::read_file("c.sss"), "old\r\n");
  plat::TextFile g;
  // Append keeps what the file holds and adds to it, again with CR LF line ends.
  ASSERT_TRUE(g.open("c.sss", plat::TextFile::Append));
  g.puts("more\n");
  ASSERT_TRUE(g.close());
  EXPECT_EQ(harness::read_file("c.sss"), "old\r\nmore\r\n");
}

TEST(CaseFile, ExampleWrittenOnceThenReadAndOnlyPathCopyCannotBeOpened) {
  TempDir dir;
  // Counts the calls of the example writer: the first load finds no file and writes it, the second
  // finds that file and must not write again.
  int writes = 0;
  plat::CaseFileAccess access{"ex.sss", [&](plat::TextFile& f) {
                                ++writes;
                                f.puts("1 2\n");
                              }};
  {
    plat::CaptureScope cap;
    plat::LoadedCase lc = plat::load_case_file(access);
    EXPECT_TRUE(lc.example_written);
    EXPECT_EQ(lc.text, "1 2\n");
    EXPECT_FALSE(plat::load_case_file(access).example_written);
    EXPECT_EQ(writes, 1);
  }
  // Found only along PATH: no example, the open fails.
  TempDir other;
  // Copied into a string before setenv, because the pointer from getenv may no longer be valid
  // once the variable changes.
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.path() + ":" + old_path).c_str(), 1);
  // run_captured is given a plain function pointer, so its lambda can capture nothing. A static
  // pointer can be named inside it without a capture.
  static plat::CaseFileAccess* acc;
  acc = &access;
  plat::CapturedRun r = plat::run_captured(
      +[]() -> int {
        plat::load_case_file(*acc);
        return 0;
      },
      "");
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.trace, "Cannot open input file.\n");
  EXPECT_FALSE(harness::exists("ex.sss"));
}

TEST(CaseFile, SaveThatCannotBeCreatedShowsMessageAndKeepsFile) {
  TempDir dir;
  harness::write_file("keep.sss", "old");
  plat::CapturedRun r;
  {
    // The new text has 3 bytes and the limit allows 2, so the write fails. The old file is made
    // before the limit starts, and the block ends the limit before the checks.
    harness::FileSizeLimit full(2);  // the new text cannot be written, even by root
    r = plat::run_captured(
        +[]() -> int {
          plat::save_case_file("keep.sss", [](plat::TextFile& f) { f.puts("new"); });
          return 0;
        },
        "k");
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("Unable to create the keep.sss file.\nHit any key to clear this message."),
            std::string::npos);
  EXPECT_EQ(harness::read_file("keep.sss"), "old");
}

TEST(FieldReader, RefusesWhatDoesNotFitTheLayout) {
  using namespace std::string_literals;
  // Each text supplies Liin, Trin, name and R in that order, up to the field that must be refused.
  // The expected message reads file, record, field, reason.
  struct Case {
    // A std::string with its own length, so that the texts with a NUL byte inside reach the reader
    // whole.
    std::string text;
    const char* expected;
  } cases[] = {
      {"3 x", "f.sss: header: Trin: not a whole number: \"x\""},
      {"3", "f.sss: header: Trin: missing (the file ends early)"},
      {"3 2.5", "f.sss: header: Trin: not a whole number: \"2.5\""},
      {"30 1", "f.sss: header: Liin: 30 outside 0..20"},
      {"3 1 TOOLONGNAME", "f.sss: header: name: \"TOOLONGNAME\" longer than 9 characters"},
      {"3 1 AB nan", "f.sss: header: R: not a number: \"nan\""},
      {"3 1 AB 1e99999", "f.sss: header: R: not a number: \"1e99999\""},
      // Through a C string a NUL byte would end the field and shift every later one.
      {"3\0 1"s, "f.sss: header: Liin: holds a NUL byte"},
      {"3 1 \0 1.5"s, "f.sss: header: name: holds a NUL byte"},
      {"3 1 AB 108.125\0GARBAGE"s, "f.sss: header: R: holds a NUL byte"},
      // The limit that every typed value is held to as well.
      {"3 1 AB 3.41e38", "f.sss: header: R: out of range"},
      {"3 1 AB -3.5e38", "f.sss: header: R: out of range"},
  };
  for (const Case& c : cases) {
    plat::FieldReader r(c.text, "f.sss");
    r.record("header");
    SCOPED_TRACE(c.expected);
    try {
      // Both bounds belong to the range: 30 is refused as outside 0..20. The first refusal throws,
      // so the fields after it are not read.
      r.integer_in("Liin", 0, 20);
      r.integer("Trin");
      Name10 n;
      r.name(n, "name");
      // R has to fit a float, whose largest value is about 3.403e38, so 3.41e38 is out of range.
      // 1e99999 is too large even for a double and is reported as not a number.
      r.real("R");
      ADD_FAILURE() << "accepted";
    } catch (const plat::FileFormatError& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
}

TEST(FieldReader, ReadsFieldsAcrossLinesAndMalformedFileEndsWithStatus1) {
  // Fields are split by any run of blanks and line ends, so how the values are spread over lines
  // does not matter.
  plat::FieldReader r("  7\n  0\r\n 1.5e2 -3 NAME\n", "g.sss");
  EXPECT_EQ(r.integer("a"), 7);
  EXPECT_EQ(r.integer("b"), 0);
  EXPECT_FLOAT_EQ(r.real("c"), 150.0f);
  EXPECT_EQ(r.real64("d"), -3.0);
  EXPECT_EQ(r.word("e", 9), "NAME");
  // Only a line end is left after NAME, and that does not count as another field.
  EXPECT_TRUE(r.at_end());
  plat::CapturedRun run = plat::run_captured(
      +[]() -> int {
        // The single value satisfies Nslk, so the message must name Ninj. Nothing in the lambda
        // catches the error; run_captured turns it into the trace line and status 1.
        plat::FieldReader f("1", "h.sss");
        f.record("base record");
        f.integer("Nslk");
        f.integer("Ninj");
        return 0;
      },
      "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.trace, "h.sss: base record: Ninj: missing (the file ends early)\n");
}

// A link planted where a temporary file could be is never written through, and a case
// that is a link is saved at its target, the link staying a link.
TEST(CaseFile, SaveNeverWritesThroughALinkAndSavesALinkedCaseAtItsTarget) {
  namespace fs = std::filesystem;
  TempDir dir;
  harness::write_file("victim", "untouched");
  harness::write_file("a.sss", "old");
  // Names a save might choose for its temporary file. Opening one of them plainly for writing
  // would follow the link and overwrite victim.
  for (const char* planted : {"a.sss.tmp~", "a.sss.tmp", ".a.sss.tmp"}) fs::create_symlink("victim", planted);
  fs::create_directory("real");
  harness::write_file("real/b.sss", "old b");
  fs::create_symlink("real/b.sss", "b.sss");
  plat::CaptureScope cap;
  plat::save_case_file("a.sss", [](plat::TextFile& f) { f.puts("new a\n"); });
  plat::save_case_file("b.sss", [](plat::TextFile& f) { f.puts("new b\n"); });
  EXPECT_EQ(harness::read_file("victim"), "untouched");
  EXPECT_EQ(harness::read_file("a.sss"), "new a\r\n");
  EXPECT_FALSE(fs::is_symlink("a.sss"));
  EXPECT_TRUE(fs::is_symlink("b.sss"));
  EXPECT_EQ(harness::read_file("real/b.sss"), "new b\r\n");
  // Nothing but what was there and the two cases: no temporary file is left behind.
  std::set<std::string> names, in_real;
  for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
  for (const auto& e : fs::directory_iterator("real")) in_real.insert(e.path().filename().string());
  // The planted links must still be there too, so a save may not clear them away to get a free
  // name.
  EXPECT_EQ(names, (std::set<std::string>{"victim", "a.sss", "a.sss.tmp~", "a.sss.tmp", ".a.sss.tmp", "real",
                                          "b.sss"}));
  EXPECT_EQ(in_real, std::set<std::string>{"b.sss"});
}

// A case path that exists but is not a regular file is refused in one line; no example
// replaces it and it is left as it was.
TEST(CaseFile, PathThatIsNoRegularFileIsRefusedAndLeftAlone) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*make)();
    // The type of ex.sss itself after the refusal, with links not followed: a link to a directory
    // must still be a symlink.
    fs::file_type left;
  } cases[] = {
      {"directory", [] { fs::create_directory("ex.sss"); }, fs::file_type::directory},
      {"fifo", [] { ASSERT_EQ(mkfifo("ex.sss", 0644), 0); }, fs::file_type::fifo},
      {"dangling link", [] { fs::create_symlink("nowhere", "ex.sss"); }, fs::file_type::symlink},
      {"link to a directory",
       [] {
         fs::create_directory("d");
         fs::create_symlink("d", "ex.sss");
       },
       fs::file_type::symlink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that ex.sss is free when make() runs.
    TempDir dir;
    c.make();
    plat::CapturedRun r = plat::run_captured(
        +[]() -> int {
          plat::load_case_file({"ex.sss", [](plat::TextFile& f) { f.puts("1 2\n"); }});
          return 0;
        },
        "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.trace, "ex.sss: exists but is not a regular file; nothing is read or written.\n");
    EXPECT_EQ(fs::symlink_status("ex.sss").type(), c.left);
    EXPECT_FALSE(fs::exists("nowhere"));
  }
}

// Two processes saving one case over and over: every state of the file is one whole
// save of one of them, never a mixture.
TEST(CaseFile, ConcurrentSavesEachLeaveOneCompleteFile) {
  TempDir dir;
  // Equal lengths and different letters: a mixture of two saves differs from both texts even when
  // its size is right.
  const std::string a(20000, 'a'), b(20000, 'b');
  // Reports failure by its result instead of an assertion, since the child can pass only an exit
  // status to the parent.
  auto save_many = [](const std::string& text) {
    for (int i = 0; i < 40; ++i) {
      plat::TextFile f;
      if (!f.open("c.sss", plat::TextFile::Replace)) return false;
      f.puts(text);
      if (!f.close()) return false;
    }
    return true;
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit ends the child here, without running the rest of the test or the destructors of objects
  // that the parent still uses.
  if (child == 0) _exit(save_many(a) ? 0 : 1);
  // The result is kept and checked only after waitpid, so a failed save in the parent does not
  // leave the child unreaped.
  bool ok = save_many(b);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string left = harness::read_file("c.sss");
  EXPECT_TRUE(left == a || left == b) << left.size();
  // Counts the entries of the folder: c.sss alone, with no temporary file left from the 80 saves.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()),
            1);
}

namespace {

// The temporary files a save of a case in the current folder may leave: "<case>.<pid>.<n>.tmp~".
std::set<std::string> temporaries() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().ends_with(".tmp~")) names.insert(e.path().filename().string());
  return names;
}

}  // namespace

// A file-size limit meets the real programs' saves as a full disk would: the program ends
// with status 1 on its "Unable to create" path (not by SIGXFSZ, status 153), leaving the
// case as it was and no temporary file. The limit is set in the process that starts the
// program (as `ulimit -f` does), with SIGXFSZ at its default: the program itself must keep
// the signal from ending it. (Its console text on standard error meets the limit too, so
// the message itself is not looked for here; the in-process test above shows it.)
TEST(CaseFile, SavePastTheFileSizeLimitFailsAsOnAFullDisk) {
  const std::string kPages = "kkkkkk";  // one key per bus page of the examples
  const struct {
    const char* program;
    const char* file;
    const char* before_program;  // run without the limit first: the case it leaves
    std::string before_script;
    std::string script;  // with the limit: it saves, then a key for the failure message
    unsigned long limit;
  } cases[] = {
      {"pflow", "p_flow.sss", "pflow", "", "-2\nnn" + kPages + "2\nk", 1500},
      {"snapedit", "p_flow.sss", "pflow", "-2\nnn" + kPages + "2\n", "0\nk", 1000},
      {"reiloss", "rei.sss", "reiloss", "", "-2\nnnn" + kPages + "2\nk", 1500},
      {"zbusfault", "zbus.sss", "zbusfault", "", "-2\nnnabcn0\nk", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    TempDir dir;
    harness::run_program(c.before_program, c.before_script, dir.path());
    const std::string before = harness::read_file(c.file);
    ASSERT_FALSE(before.empty());
    const auto handler = std::signal(SIGXFSZ, SIG_DFL);  // the program inherits the default
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const harness::ProcessResult r = harness::run_program(c.program, c.script, dir.path());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(harness::read_file(c.file), before);
    EXPECT_EQ(temporaries(), std::set<std::string>{});
  }
}

// A save killed outright (SIGKILL, a power cut of the process) leaves its temporary file;
// the next save of that case removes the ones whose process no longer exists, and only those.
TEST(CaseFile, SaveRemovesTheTemporaryFilesOfDeadProcesses) {
  TempDir dir;
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string d = std::to_string(dead), alive = std::to_string(getppid());
  const std::set<std::string> removed{"c.sss." + d + ".1.tmp~", "c.sss." + d + ".27.tmp~"};
  const std::set<std::string> kept{
      "c.sss." + alive + ".1.tmp~",  // a save still running elsewhere
      "other.sss." + d + ".1.tmp~",  // another case's
      "c.sss.x" + d + ".1.tmp~",     // not a name a save gives
  };
  for (const std::string& name : removed) harness::write_file(name, "half a save");
  for (const std::string& name : kept) harness::write_file(name, "half a save");
  std::filesystem::create_directory("c.sss." + d + ".2.tmp~");  // not a file a save writes
  const plat::CapturedRun r = plat::run_captured(
      +[]() -> int {
        plat::save_case_file("c.sss", [](plat::TextFile& f) { f.puts("new\n"); });
        return 0;
      },
      "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(harness::read_file("c.sss"), "new\r\n");
  std::set<std::string> left = kept;
  left.insert("c.sss." + d + ".2.tmp~");
  EXPECT_EQ(temporaries(), left);
}

// Without a terminal the screen is standard error: a failure that ends the program is said
// there as well as on the trace, on a line of its own after the screen's text.
TEST(CaseFile, InAPipeARefusalIsSaidOnStandardErrorAsWellAsOnTheTrace) {
  const struct {
    const char* program;
    const char* file;
    const char* bytes;  // the file as the program finds it; "" a folder, nullptr missing
    const char* reason;
  } cases[] = {
      {"pflow", "p_flow.sss", "  7   0\r\n  1 garbage\r\n",
       "p_flow.sss: line record 1: line code: missing (the file ends early)\n"},
      {"dcarea", "dc_area.sss", "", "dc_area.sss: exists but is not a regular file"},
      {"snapedit", "p_flow.sss", nullptr, "Cannot open input file.\n"},
      {"stateest", "busname.dat", "", "Cannot open busname file.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    TempDir dir;
    const std::string path = dir.path() + "/" + c.file;
    if (c.bytes && *c.bytes) {
      harness::write_file(path, c.bytes);
    } else if (c.bytes) {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    const harness::ProcessResult r = harness::run_program(c.program, "", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    const std::size_t at = r.err.find(c.reason);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_TRUE(at == 0 || r.err[at - 1] == '\n') << r.err;
  }
}
