// p_flow.sss is read by five programs (pflow, pflowpq, snapedit, stateest, lineest) and
// saved by three of them. Whatever one saves, every other reads back; a damaged or
// extreme file is refused by each of them with the same line naming the file, the
// record and the field, and the folder is left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/estimation/snapshot_texts.h"
#include "tests/harness/random_session.h"
#include "tests/harness/session.h"

int pflow_main();
int pflowpq_main();
int snapedit_main();
int stateest_main();
int lineest_main();

namespace {

const std::string kPages = "kkkkkk";  // one key per bus page of the example

struct Program {
  const char* name;
  int (*main)();
};
const Program kPflow{"pflow", pflow_main}, kPflowpq{"pflowpq", pflowpq_main},
    kSnapedit{"snapedit", snapedit_main}, kStateest{"stateest", stateest_main},
    kLineest{"lineest", lineest_main};
const std::vector<Program> kReaders{kPflow, kPflowpq, kSnapedit, kStateest, kLineest};
const std::vector<Program> kSnapshotReaders{kSnapedit, kStateest, kLineest};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The folder's files and their bytes.
std::vector<std::pair<std::string, std::string>> folder() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : std::filesystem::directory_iterator("."))
    files.emplace_back(e.path().filename().string(), harness::read_file(e.path().filename().string()));
  std::sort(files.begin(), files.end());
  return files;
}

// Each reader starts on `text` and reads it to its first question (where the empty
// script ends it): no refusal line.
void every_reader_takes(const std::string& text, const std::string& what) {
  for (const Program& p : kReaders) {
    SCOPED_TRACE(std::string(p.name) + " reading what " + what + " saved");
    harness::TempDir dir;
    harness::write_file("p_flow.sss", text);
    const plat::CapturedRun r = harness::run_session(p.main, "");
    EXPECT_FALSE(harness::has_refusal_line(r.trace, "p_flow.sss")) << r.trace << text;
    EXPECT_NE(r.errors.find("end of input"), std::string::npos) << r.errors;
  }
}

}  // namespace

TEST(SnapshotReaders, EveryFileASessionSavesIsReadBackByEveryReader) {
  const std::string example = texts::example_text();
  std::string solved;
  {
    harness::TempDir dir;
    harness::write_file("p_flow.sss", example);
    ASSERT_EQ(harness::run_session(pflow_main, "-2\nnn" + kPages + "2\n").status, 0);
    solved = harness::read_text("p_flow.sss");
  }
  const struct {
    const char* what;
    Program saver;
    std::string start, script;
    std::string saved;                // a part of the saved file that shows the session's change
    const char* file = "p_flow.sss";  // the file saved, read by the readers as p_flow.sss
  } sessions[] = {
      // The estimate is a case of the same layout.
      {"an estimate", kStateest, solved, "0\n", "\n  5   6  138.00 100000000.00\n    LNLTAP ",
       "stat_est.sss"},
      {"an estimate", kLineest, example, "0\n", "\n  5   6  138.00 100000000.00\n    LNLTAP ",
       "stat_est.sss"},
      {"a solution", kPflow, example, "-2\nnn" + kPages + "2\n", "\n  5   6  138.00 100000000.00\n"},
      {"a solution", kPflowpq, example, "-2\nnn" + kPages + "2\n", "\n  5   6  138.00 100000000.00\n"},
      {"noise", kSnapedit, solved, "-3\ny\n.06\nn\n" + kPages + "2\n", " TB138 CP138 "},
      // Factors down to 1 - 50 x 0.0199 = 0.005, twice over: voltages near 0 kV, but above.
      {"the strongest noise taken, twice", kSnapedit, solved,
       "-3\ny\n1.99\nn\n" + kPages + "1\n-3\ny\n1.99\nn\n" + kPages + "2\n", " TB138 CP138 "},
      {"the least bases", kSnapedit, solved, "-1\nny0.00000001 0.01\n" + kPages + "2\n",
       "\n  5   6    0.01    0.01\n"},
      {"the greatest bases", kSnapedit, solved, "-1\nny1e24 1e30\n" + kPages + "2\n",
       "\n  5   6 1000000015047466219876688855040.00 1000000015047466219876688855040.00\n"},
      {"a dropped line and a changed flow", kSnapedit, solved, "1\ndTL13830\n1\ncTL13834 TB138\n0 0\n0\n",
       "  6   0\n  1 TL13835B "},
      {"an injection at the W limit", kSnapedit, solved, "-2\nc2 3.4e32 -3.4e32\nn" + kPages + "2\n",
       "\nLNL138 3399999996"},
  };
  for (const auto& s : sessions) {
    SCOPED_TRACE(std::string(s.saver.name) + ": " + s.what);
    std::string saved;
    {
      harness::TempDir dir;
      harness::write_file("p_flow.sss", s.start);
      const plat::CapturedRun r = harness::run_session(s.saver.main, s.script);
      ASSERT_EQ(r.status, 0) << r.errors
                             << r.console.substr(r.console.size() > 800 ? r.console.size() - 800 : 0);
      saved = harness::read_text(s.file);
      EXPECT_NE(saved.find(s.saved), std::string::npos) << saved;
    }
    every_reader_takes(saved, s.what);
  }
}

TEST(SnapshotReaders, DamagedOrExtremeFilesAreRefusedByEveryReaderInOneLine) {
  const std::string ex = texts::example_text();
  const std::string base = "\n  5   6  138.00 100000000.00\n";
  const std::string line1 = "LNLTAP LNL138  1.390  4.159  2.132   1 140.000 141.900";
  const struct {
    const char* what;
    std::string text;
    std::string line;  // the refusal line
    const std::vector<Program>* readers;
  } cases[] = {
      {"a negative Sbase", replaced(ex, base, "\n  5   6  138.00 -100000000.00\n"),
       "p_flow.sss: base record: Sbase: must be at least 0.01 VA", &kReaders},
      {"an Sbase whose p.u. overflow in W", replaced(ex, base, "\n  5   6  138.00 1e31\n"),
       "p_flow.sss: base record: Sbase: must be at most 1e30 VA", &kReaders},
      {"a Vnominal of 0", replaced(ex, base, "\n  5   6  0 100000000.00\n"),
       "p_flow.sss: base record: Vnominal: must be at least 0.01 kV", &kReaders},
      {"a Vnominal of 1e-37 kV", replaced(ex, base, "\n  5   6  1e-37 100000000.00\n"),
       "p_flow.sss: base record: Vnominal: must be at least 0.01 kV", &kReaders},
      {"a line end beyond single precision in p.u.",
       replaced(replaced(ex, base, "\n  5   6  0.01 100000000.00\n"), "1 140.000 141.900", "1 1e37 141.900"),
       "p_flow.sss: line record 1: Vfrom: out of range in p.u. of Vnominal", &kReaders},
      {"R and X that are saved as 0.000 0.000", replaced(ex, "1.390  4.159", "0.0001 0.0004"),
       "p_flow.sss: line record 1: R, X: written as 0.000 0.000 but not 0: a saved case would make it a "
       "jumper",
       &kReaders},
      {"a tap of 1e-30", replaced(ex, line1, "LNLTAP LNL138  1.390  4.159  1e-30   2 140.000 141.900"),
       "p_flow.sss: line record 1: Y: a tap written as 0.000 gives the transformer no admittance", &kReaders},
      {"an injection of 1e33 MW", replaced(ex, "LNL138 -37.3000", "LNL138 1e33"),
       "p_flow.sss: injection record 2: P: out of range in W", &kReaders},
      {"a flow of -3.5e32 MVAR",
       replaced(ex, "-10.600 15.100   10.900 -15.500", "-10.600 15.100   10.900 -3.5e32"),
       "p_flow.sss: line record 2: Qout: out of range in W", &kReaders},
      // What the estimators take their reference bus from.
      {"an Nslk beyond the injection records", replaced(ex, base, "\n  7   6  138.00 100000000.00\n"),
       "p_flow.sss: base record: Nslk: no injection record 7", &kSnapshotReaders},
      {"an Nslk record that names no bus", replaced(ex, "MAR138 -7.6000", "MAR139 -7.6000"),
       "p_flow.sss: base record: Nslk: injection record 5 (MAR139) names no bus of the line records",
       &kSnapshotReaders},
      {"0 kV where the reference bus is first named", replaced(ex, "1 142.700 140.700", "1 0.0001 140.700"),
       "p_flow.sss: line record 3: Vfrom: 0 kV at the reference bus MAR138: no reference voltage",
       &kSnapshotReaders},
  };
  for (const auto& c : cases) {
    for (const Program& p : *c.readers) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      harness::TempDir dir;
      harness::write_file("p_flow.sss", c.text);
      const auto before = folder();
      const plat::CapturedRun r = harness::run_session(p.main, "0\n");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.trace.substr(r.trace.rfind('\n', r.trace.size() - 2) + 1), c.line + "\n") << r.trace;
      EXPECT_EQ(folder(), before);
    }
  }
}

TEST(SnapshotReaders, SnapeditOpensOnlyARegularFile) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    void (*make)();
  } cases[] = {
      {"a folder", [] { fs::create_directory("p_flow.sss"); }},
      // Opened for reading, a FIFO without a writer would wait forever.
      {"a FIFO", [] { ASSERT_EQ(mkfifo("p_flow.sss", 0644), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    harness::TempDir dir;
    c.make();
    const plat::CapturedRun r = harness::run_session(snapedit_main, "0\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.trace.find("p_flow.sss: exists but is not a regular file; nothing is read or written.\n"),
              std::string::npos)
        << r.trace;
  }
}

// A dropped line is read away at the next reading; a drop that would leave the snapshot
// without the reference bus the estimators take (or with 0 kV where it is then first
// named) is refused, and the saved snapshot is one every reader takes.
TEST(SnapshotReaders, SnapeditRefusesADropThatLeavesNoReferenceBus) {
  const std::string text =
      texts::case_text({"1 L1 1 1 1 -1 -1 A B 1 10 2 1 138 138", "2 L2 2 1 1 -1 -1 B C 1 10 2 1 138 139",
                        "3 L3 3 1 1 -1 -1 C A 1 10 2 1 0 138"},
                       "3 3 138 1e8", {"A 1 1", "B 0 0", "C -1 -1"});
  const struct {
    std::string script, shown, saved;
  } cases[] = {
      // Without L2, C is first named by L3's from end, at 0 kV.
      {"1\ndL2\nk0\n",
       "Without line L2 the snapshot has no reference bus to save: nothing dropped. Hit any key.",
       "\n  2 L2 "},
      {"1\ndL1\n0\n", "", "  2   0\n  1 L2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::string saved;
    {
      harness::TempDir dir;
      harness::write_file("p_flow.sss", text);
      const plat::CapturedRun r = harness::run_session(snapedit_main, c.script);
      EXPECT_EQ(r.status, 0) << r.errors;
      EXPECT_NE(r.console.find(c.shown), std::string::npos);
      saved = harness::read_text("p_flow.sss");
      EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
    }
    every_reader_takes(saved, "snapedit");
  }
  // Without L2 and L3 nothing reaches C.
  harness::TempDir dir;
  harness::write_file("p_flow.sss", texts::case_text({"1 L1 1 1 1 -1 -1 A B 1 10 2 1 138 138",
                                                      "2 L2 2 1 1 -1 -1 B C 1 10 2 1 138 139"},
                                                     "3 3 138 1e8", {"A 1 1", "B 0 0", "C -1 -1"}));
  const plat::CapturedRun r = harness::run_session(snapedit_main, "1\ndL2\nk0\n");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.console.find("Without line L2 the snapshot has no reference bus to save: nothing dropped."),
            std::string::npos);
}
