#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/harness/session.h"

using harness::TempDir;

TEST(TextFile, WritesCrLfAndReadsBothLineEnds) {
  TempDir dir;
  plat::TextFile f;
  ASSERT_TRUE(f.open("a.sss", plat::TextFile::Replace));
  f.printf("%3d %3d\n", 7, 0);
  f.puts("x\n");
  ASSERT_TRUE(f.close());
  EXPECT_EQ(harness::read_file("a.sss"), "  7   0\r\nx\r\n");
  harness::write_file("b.sss", "1\n2\r\n");
  EXPECT_EQ(*plat::read_text("b.sss"), "1\n2\n");
  EXPECT_FALSE(plat::read_text("missing.sss").has_value());
}

TEST(TextFile, AbandonedOrFailedWriteLeavesTheOldFile) {
  TempDir dir;
  harness::write_file("c.sss", "old\r\n");
  {
    plat::TextFile f;
    ASSERT_TRUE(f.open("c.sss", plat::TextFile::Replace));
    f.puts("new half");
  }  // end of input or any exit before close
  EXPECT_EQ(harness::read_file("c.sss"), "old\r\n");
  plat::TextFile g;
  ASSERT_TRUE(g.open("c.sss", plat::TextFile::Append));
  g.puts("more\n");
  ASSERT_TRUE(g.close());
  EXPECT_EQ(harness::read_file("c.sss"), "old\r\nmore\r\n");
}

TEST(CaseFile, ExampleWrittenOnceThenReadAndOnlyPathCopyCannotBeOpened) {
  TempDir dir;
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
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.path() + ":" + old_path).c_str(), 1);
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
  std::filesystem::create_directory("keep.sss.tmp~");  // the file cannot be created, even by root
  plat::CapturedRun r = plat::run_captured(
      +[]() -> int {
        plat::save_case_file("keep.sss", [](plat::TextFile& f) { f.puts("new"); });
        return 0;
      },
      "k");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("Unable to create the keep.sss file.\nHit any key to clear this message."),
            std::string::npos);
  EXPECT_EQ(harness::read_file("keep.sss"), "old");
}

TEST(FieldReader, RefusesWhatDoesNotFitTheLayout) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"3 x", "f.sss: header: Trin: not a whole number: \"x\""},
      {"3", "f.sss: header: Trin: missing (the file ends early)"},
      {"3 2.5", "f.sss: header: Trin: not a whole number: \"2.5\""},
      {"30 1", "f.sss: header: Liin: 30 outside 0..20"},
      {"3 1 TOOLONGNAME", "f.sss: header: name: \"TOOLONGNAME\" longer than 9 characters"},
      {"3 1 AB nan", "f.sss: header: R: not a number: \"nan\""},
      {"3 1 AB 1e99999", "f.sss: header: R: not a number: \"1e99999\""},
  };
  for (const Case& c : cases) {
    plat::FieldReader r(c.text, "f.sss");
    r.record("header");
    try {
      r.integer_in("Liin", 0, 20);
      r.integer("Trin");
      Name10 n;
      r.name(n, "name");
      r.real("R");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const plat::FileFormatError& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
}

TEST(FieldReader, ReadsFieldsAcrossLinesAndMalformedFileEndsWithStatus1) {
  plat::FieldReader r("  7\n  0\r\n 1.5e2 -3 NAME\n", "g.sss");
  EXPECT_EQ(r.integer("a"), 7);
  EXPECT_EQ(r.integer("b"), 0);
  EXPECT_FLOAT_EQ(r.real("c"), 150.0f);
  EXPECT_EQ(r.real64("d"), -3.0);
  EXPECT_EQ(r.word("e", 9), "NAME");
  EXPECT_TRUE(r.at_end());
  plat::CapturedRun run = plat::run_captured(
      +[]() -> int {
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
