/*
 * Checks the single records of a case file, the limits a program's Capacity sets on them, and the
 * bus numbering and editor that obey the same limits. Records are written to a temporary file and
 * read back through a FieldReader, which consumes fields strictly in order, so reads must follow
 * the sequence of the writes. Refusals while reading arrive as FileFormatError, find_or_add_buses
 * returns the end that did not fit, and the editor reports on its screen and keeps the case. Bus
 * names go into a table whose count the caller holds and passes along from record to record.
 */
#include "loadflow/case_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "loadflow/case_editor.h"
#include "loadflow/case_file.h"
#include "loadflow/example_network.h"
#include "loadflow/find_or_add_buses.h"
#include "platform/console.h"
#include "tests/harness/session.h"

using loadflow::Capacity;
using loadflow::CaseName;

namespace {

constexpr Capacity kPflow = loadflow::kPowerFlowCapacity;  // 9-character names
// The five limits are, in order, lines, busses, injection records or shunt elements, length of
// line and bus names, and length of injection names.
constexpr Capacity kSnapshot{52, 21, 21, 14, 9};           // the estimators' snapshot
constexpr Capacity kZbus{19, 9, 12, 9, 9};

// What a writer puts into a case file, as a reader sees it (CR LF read as LF).
std::string written(const std::function<void(plat::TextFile&)>& write) {
  // The directory is set up before the file is opened by its bare name, and the file is closed
  // before it is read back.
  harness::TempDir dir;
  plat::TextFile f;
  EXPECT_TRUE(f.open("rec.sss", plat::TextFile::Replace));
  write(f);
  EXPECT_TRUE(f.close());
  return harness::read_text("rec.sss");
}

// The message of the refusal that reading `text` ends in, "" when it is accepted.
std::string refusal(const std::string& text, const std::function<void(plat::FieldReader&)>& read) {
  // The name given here is what every refusal message starts with. Only FileFormatError becomes a
  // returned text; other exceptions go on to the test.
  plat::FieldReader in(text, "rec.sss");
  try {
    read(in);
  } catch (const plat::FileFormatError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(CaseRecords, LineRecordsRoundTripAtEachNameWidth) {
  struct Case {
    const char* what;
    Capacity cap;
    loadflow::LineRecord r;
    const char* text;
  };
  const Case cases[] = {
      {"9-character names",
       kPflow,
       {3, "TL13835B", 98, 1.5f, -2.25f, -1.5f, 2.0f, "LNLTAP", "LNL138", 1.39f, 4.159f, 2.132f, 1, 140.0f,
        141.9f},
       "  3 TL13835B   98    1.500 -2.250   -1.500  2.000  LNLTAP LNL138  1.390  4.159  2.132   1 140.000 "
       "141.900\n"},
      {"14-character names and a transformer",
       kSnapshot,
       {52, "ABCDEFGHIJKLMN", 52, 10.5f, 0, 0, -10.5f, "FROMBUS_1234AB", "T", 0.5f, 10, 1.05f, 2, 13.8f, 138},
       " 52 ABCDEFGHIJKLMN   52   10.500  0.000    0.000 -10.500  FROMBUS_1234AB T  0.500 10.000  1.050   2  "
       "13.800 138.000\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string text = written([&](plat::TextFile& f) { loadflow::write_line_record(f, k.r); });
    EXPECT_EQ(text, k.text);
    plat::FieldReader in(text, "rec.sss");
    // The 1 is the record's position, used for naming it in a refusal. The number field comes from
    // the text, so the second case gives 52 although 1 is passed.
    const loadflow::LineRecord back = loadflow::read_line_record(in, 1, k.cap);
    EXPECT_EQ(back.number, k.r.number);
    EXPECT_EQ(back.Linename, k.r.Linename);
    EXPECT_EQ(back.code, k.r.code);
    EXPECT_EQ(back.frombus, k.r.frombus);
    EXPECT_EQ(back.tobus, k.r.tobus);
    EXPECT_EQ(back.LINTYPE, k.r.LINTYPE);
    // Three decimals are written.
    for (auto [got, want] : {std::pair{back.Pin, k.r.Pin},
                             {back.Qin, k.r.Qin},
                             {back.Pout, k.r.Pout},
                             {back.Qout, k.r.Qout},
                             {back.R, k.r.R},
                             {back.X, k.r.X},
                             {back.Y, k.r.Y},
                             {back.Vfrom, k.r.Vfrom},
                             {back.Vto, k.r.Vto}})
      EXPECT_NEAR(got, want, 5e-4f);
    // Nothing may be left over, or the next record of a real file would start in the wrong place.
    EXPECT_TRUE(in.at_end());
  }
}

TEST(CaseRecords, HeaderBaseInjectionAndShuntRecordsRoundTrip) {
  const std::string text = written([](plat::TextFile& f) {
    loadflow::write_case_header(f, {7, 1});
    loadflow::write_base_record(f, {5, 2, 138.0f, 1e8f});
    loadflow::write_injection_record(f, {"MAR138", -7.6f, 5.7f});
    // The last argument is a field width: TA138 is padded with 5 blanks to 10 characters, where
    // the record above is written without padding.
    loadflow::write_injection_record(f, {"TA138", 171.1f, -57.31f}, 10);
    loadflow::write_base_record(f, {2, 1, 138.0f, 1e8f});
    loadflow::write_shunt_element(f, {"BUS1", 3.8462f, 19.2308f});
  });
  EXPECT_EQ(text,
            "  7   1\n  5   2  138.00 100000000.00\nMAR138 -7.6000  5.7000\n     TA138 171.1000 -57.3100\n"
            "  2   1  138.00 100000000.00\nBUS1  3.8462 19.2308\n");
  // One reader runs through the whole text, so the reads below keep the order of the writes above.
  plat::FieldReader in(text, "rec.sss");
  const loadflow::CaseHeader h = loadflow::read_case_header(in, kPflow);
  EXPECT_EQ(h.Liin, 7);
  EXPECT_EQ(h.Trin, 1);
  const loadflow::BaseRecord b = loadflow::read_base_record(in, kPflow);
  EXPECT_EQ(b.Nslk, 5);
  EXPECT_EQ(b.Ninj, 2);
  EXPECT_FLOAT_EQ(b.Vnominal, 138.0f);
  EXPECT_FLOAT_EQ(b.Sbase, 1e8f);
  const loadflow::InjectionRecord i1 = loadflow::read_injection_record(in, 1, kPflow);
  const loadflow::InjectionRecord i2 = loadflow::read_injection_record(in, 2, kPflow);
  EXPECT_EQ(i1.bus.str(), "MAR138");
  EXPECT_FLOAT_EQ(i1.P, -7.6f);
  EXPECT_FLOAT_EQ(i1.Q, 5.7f);
  EXPECT_EQ(i2.bus.str(), "TA138");  // the padding is a separator
  EXPECT_FLOAT_EQ(i2.P, 171.1f);
  // The same layout serves both kinds of case. Here the first field is the MODE and the second
  // counts shunt elements, checked against the third limit, 12 for kZbus.
  const loadflow::BaseRecord z = loadflow::read_base_record(in, kZbus, loadflow::BaseCount::ShuntElements);
  EXPECT_EQ(z.Nslk, 2);  // MODE
  const loadflow::ShuntElement e = loadflow::read_shunt_element(in, 1, kZbus);
  EXPECT_EQ(e.bus.str(), "BUS1");
  EXPECT_FLOAT_EQ(e.R, 3.8462f);
  EXPECT_FLOAT_EQ(e.X, 19.2308f);
  EXPECT_TRUE(in.at_end());
}

TEST(CaseRecords, FieldsBeyondTheCapacityAreRefusedInOneLine) {
  const std::string line = "1 L1 1 0 0 0 0 A B 1 2 3 1 138 138\n";
  using R = plat::FieldReader;
  struct Case {
    const char* what;
    std::string text;
    std::function<void(R&)> read;
    std::string message;  // "" : accepted
  };
  const Case cases[] = {
      {"53 lines in a snapshot", "53 0", [](R& in) { loadflow::read_case_header(in, kSnapshot); },
       "rec.sss: case header: Liin: 53 outside 0..52"},
      {"52 lines in a snapshot", "52 0", [](R& in) { loadflow::read_case_header(in, kSnapshot); }, ""},
      {"a 15-character name in a snapshot", "1 ABCDEFGHIJKLMNO 1 0 0 0 0 A B 1 2 3 1 138 138",
       [](R& in) { loadflow::read_line_record(in, 1, kSnapshot); },
       "rec.sss: line record 1: line name: \"ABCDEFGHIJKLMNO\" longer than 14 characters"},
      {"a 10-character bus name in the zbus case", "2 L1 2 0 0 0 0 A BUS1234567 1 2 3 1 138 138",
       [](R& in) { loadflow::read_line_record(in, 2, kZbus); },
       "rec.sss: line record 2: to bus: \"BUS1234567\" longer than 9 characters"},
      {"LINTYPE 7 where any is read", "1 L1 1 0 0 0 0 A B 1 2 3 7 138 138",
       [](R& in) {
         // With LintypeCheck::Any the value is passed through unchecked, so the caller has to cope
         // with types beyond 0..2. The default check refuses the same record in the next case.
         EXPECT_EQ(loadflow::read_line_record(in, 1, kSnapshot, loadflow::LintypeCheck::Any).LINTYPE, 7);
       },
       ""},
      {"LINTYPE 7 where 0..2 are known", "1 L1 1 0 0 0 0 A B 1 2 3 7 138 138",
       [](R& in) { loadflow::read_line_record(in, 1, kPflow); },
       "rec.sss: line record 1: LINTYPE: 7 outside 0..2"},
      {"13 shunt elements", "2 13 138 1e8",
       [](R& in) { loadflow::read_base_record(in, kZbus, loadflow::BaseCount::ShuntElements); },
       "rec.sss: base record: shunt elements: 13 outside 0..12"},
      {"MODE not a number", "x 3 138 1e8",
       [](R& in) { loadflow::read_base_record(in, kZbus, loadflow::BaseCount::ShuntElements); },
       "rec.sss: base record: MODE: not a whole number: \"x\""},
      {"22 injections in a snapshot", "5 22 138 1e8",
       [](R& in) { loadflow::read_base_record(in, kSnapshot); },
       "rec.sss: base record: Ninj: 22 outside 0..21"},
      {"a 10-character injection name in a snapshot", "ABCDEFGHIJ 1 2",
       [](R& in) { loadflow::read_injection_record(in, 3, kSnapshot); },
       "rec.sss: injection record 3: bus name: \"ABCDEFGHIJ\" longer than 9 characters"},
      {"a shunt element without X", "BUS1 3.8", [](R& in) { loadflow::read_shunt_element(in, 4, kZbus); },
       "rec.sss: shunt element 4: X: missing (the file ends early)"},
      {"a tenth bus in the zbus case",
       [] {
         // Each record names two new busses, so four records make 8, the from end of the fifth is
         // the 9th and still fits, and its to end would be the 10th.
         std::string s;
         for (int i = 1; i <= 5; ++i)
           s += plat::format("%d L%d %d 0 0 0 0 B%d C%d 0 3 0 1 138 138\n", i, i, i, i, i);
         return s;
       }(),
       [](R& in) {
         loadflow::BusTable<CaseName> names;
         // The table and its count live across the records; the limit applies to the whole case,
         // not to one line.
         int n = 0;
         for (int i = 1; i <= 5; ++i)
           loadflow::number_record_ends(in, names, n, kZbus, loadflow::read_line_record(in, i, kZbus));
       },
       "rec.sss: line record 5: to bus: a bus beyond the 9 a case can hold"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // An accepted text must give "", so one comparison covers both outcomes.
    EXPECT_EQ(refusal(k.text, k.read), k.message);
  }
}

TEST(CaseRecords, ResultsSectionLinesInEachProgramsWords) {
  const std::string text = written([](plat::TextFile& f) {
    // The three fields are the word after the line number, the unit closing the losses line, and
    // the width of the bus name in the voltage line. The defaults are "Bus", " M" and 10; a width
    // of 0 writes the name without padding.
    const loadflow::ResultsSection pflow, dc{"line", "", 0};
    for (const loadflow::ResultsSection* r : {&pflow, &dc}) {
      r->line_end(f, 3, "TB138", 3, 5, 0.297, -0.101);
      r->slack_and_losses(f, 171.1, -57.31, 1.25, -3.5);
      r->bus_voltage(f, "CP138", 1.0304, -1.23456);
    }
  });
  EXPECT_EQ(text,
            " 3 Bus TB138 from = 3 to  5 p.u. Pin,Qin =  0.2970 -0.1010\n"
            "Slack bus inj = 171.1000 MW -57.3100 MVAR, Network Losses =  1.2500 -3.5000 M\n"
            " Bus      CP138 V=  1.0304 p.u., angle = -1.23456 deg.\n"
            " 3 line TB138 from = 3 to  5 p.u. Pin,Qin =  0.2970 -0.1010\n"
            "Slack bus inj = 171.1000 MW -57.3100 MVAR, Network Losses =  1.2500 -3.5000\n"
            " Bus CP138 V=  1.0304 p.u., angle = -1.23456 deg.\n");
}

TEST(FindOrAddBuses, FirstAppearanceIgnoringLetterCase) {
  struct Line {
    const char *from, *to;
    int MP1, MQ1;
  };
  // Both ends are looked up before either is added: a line whose ends bear the same
  // new name adds it twice, and the later of the two counts from then on.
  const Line lines[] = {
      {"A", "B", 1, 2}, {"b", "C", 2, 3}, {"D", "d", 4, 5}, {"c", "D", 3, 5}, {"E", "a", 6, 1}};
  loadflow::BusTable<CaseName> names;
  // Both the table and the count carry over from line to line. Bus numbers start at 1, which
  // leaves 0 free to mean "not found" in find_bus.
  int n = 0;
  std::string added;
  for (const Line& l : lines) {
    loadflow::EndBuses ends;
    auto full =
        loadflow::find_or_add_buses(names, n, 21, l.from, l.to, ends, [&](loadflow::LineEnd end, int bus) {
          added += plat::format("%s%d ", end == loadflow::LineEnd::From ? "f" : "t", bus);
        });
    EXPECT_FALSE(full);
    EXPECT_EQ(ends.from, l.MP1) << l.from;
    EXPECT_EQ(ends.to, l.MQ1) << l.to;
  }
  EXPECT_EQ(n, 6);
  // The line D-d adds busses 4 and 5 under one name; the next line's D then resolves to 5. That
  // makes six busses from five different names.
  EXPECT_EQ(added, "f1 t2 t3 f4 t5 f6 ");
  EXPECT_EQ(loadflow::find_bus(names, n, "e"), 6);
  EXPECT_EQ(loadflow::find_bus(names, n, "F"), 0);

  // At the limit: the from end's new bus is refused first, the to end's after a known from.
  loadflow::EndBuses ends;
  // The returned value names the end that found no room, and nullopt means both ends have a
  // number. A refusal leaves n as it was, so the retry with a limit of 7 gives X the number 7.
  EXPECT_EQ(loadflow::find_or_add_buses(names, n, 6, "X", "A", ends), loadflow::LineEnd::From);
  EXPECT_EQ(loadflow::find_or_add_buses(names, n, 6, "A", "X", ends), loadflow::LineEnd::To);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(loadflow::find_or_add_buses(names, n, 7, "A", "X", ends), std::nullopt);
  EXPECT_EQ(ends.to, 7);
}

namespace {

// The example numbered as a program with capacity `cap` would hold it.
std::unique_ptr<loadflow::NetworkCase> example_with(const Capacity& cap) {
  auto c = std::make_unique<loadflow::NetworkCase>();
  // Lasts until the return, so the trace of building the example does not reach the capture a test
  // opens for the editor.
  plat::CaptureScope quiet;
  loadflow::ExampleNetwork(*c);
  // Replaces the capacity once the example stands; the numbering that follows already works under
  // the new limits, which must therefore hold the example's 7 lines and 6 busses.
  c->cap = cap;
  loadflow::findbusses(*c, loadflow::kPflowpqNumbering);
  return c;
}

}  // namespace

TEST(CaseEditorCapacity, TypedEntriesBeyondTheCapacityAreRefusedOnThePromptRow) {
  // The example has 6 buses; a case of 7 buses takes one more, a case of 8 lines one more line.
  const Capacity small{8, 7, 6, 9, 9};
  struct Case {
    const char* what;
    std::string script;
    std::string refusal;  // "" : taken
    int Liin, NBUSES, Ninj;
  };
  const Case cases[] = {
      {"a seventh bus", "8\n1 1 1\nnL8 TA138 NEW7\nn0\n", "", 8, 7, 6},
      {"an eighth bus by a new line", "8\n1 1 1\nnL8 NEW7 NEW8\nx0\n", "7 buses", 7, 6, 6},
      {"an eighth bus by a changed line", "7\nc1 1 1\nL7 NEW7 NEW8\nx0\n", "7 buses", 7, 6, 6},
      {"a ninth line", "8\n1 1 1\nnL8 TA138 MAR138\nn9\nx0\n", "8 lines", 8, 6, 6},
      {"a seventh injection record", "8\n1 1 1\nnL8 TA138 NEW7\nyx0\n", "6 injection records", 8, 7, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto c = example_with(small);
    plat::CaptureScope cap(k.script);
    loadflow::CaseEditor ed(*c, loadflow::kPflowpqNumbering);
    // Set before run, so that the editor shows its refusals in the wording looked for below.
    ed.texts.capacity_refusal = loadflow::CapacityRefusal::Refused;
    EXPECT_EQ(ed.run(), loadflow::EditorExit::Save);
    const bool refused = cap.console().find("Hit any key to return to the case.") != std::string::npos;
    // Checks both directions: a refused entry must show the prompt, and an accepted one must not.
    EXPECT_EQ(refused, !k.refusal.empty());
    if (!k.refusal.empty()) {
      EXPECT_NE(cap.console().find(" The case holds at most " + k.refusal + ". Hit any key"),
                std::string::npos)
          << cap.console();
    }
    EXPECT_EQ(c->Liin, k.Liin);
    EXPECT_EQ(c->NBUSES, k.NBUSES);
    EXPECT_EQ(c->Ninj, k.Ninj);
    EXPECT_EQ(c->tobus[7].str(), "MAR138");  // a refused change leaves line 7 as it was
  }
}

TEST(CaseEditorCapacity, TypedNamesAreCutToTheCasesNameLength) {
  for (int length : {9, 14}) {
    SCOPED_TRACE(length);
    // The injection name limit is 2 shorter than the other, so mixing up the two would show. At
    // length 9 the names become LINE_NAME, BUS_NAME_ and INJECTI; at 14 the line name is
    // LINE_NAME_OF_2. Names too long when typed are cut, whereas names too long in a file are
    // refused.
    auto c = example_with({20, 20, 20, length, length - 2});
    plat::CaptureScope cap(
        "8\n1 1 1\nnLINE_NAME_OF_20_CH TA138 BUS_NAME_OF_20_CHA\ny"
        "INJECTION_NAME_20CH 1 2\n0\n");
    loadflow::CaseEditor ed(*c, loadflow::kPflowpqNumbering);
    ed.run();
    EXPECT_EQ(c->Linename[8].str(), std::string("LINE_NAME_OF_20_CH").substr(0, length));
    EXPECT_EQ(c->tobus[8].str(), std::string("BUS_NAME_OF_20_CHA").substr(0, length));
    EXPECT_EQ(c->INJNAME[7].str(), std::string("INJECTION_NAME_20CH").substr(0, length - 2));
  }
}
