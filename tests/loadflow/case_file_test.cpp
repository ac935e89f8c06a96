/*
 * Drives the case file code from text to fields and back. The written example, or a hand-made
 * case, is read into a NetworkCase, sometimes edited and numbered by findbusses, then saved, and
 * the fields, trace lines, saved text or refusal messages are compared. Lines, busses and
 * injections count from 1, and in the per-end arrays the to end of line i stands at Liin + i,
 * after the from ends. The numbering must run before a test uses MP1, MQ1 or NBUSES. VCLASS is
 * tested apart, on its stepwise choice of a voltage base.
 */
#include "loadflow/case_file.h"

#include <gtest/gtest.h>

#include <memory>

#include "loadflow/example_network.h"
#include "loadflow/findbusses.h"
#include "loadflow/vclass.h"
#include "platform/console.h"
#include "tests/harness/session.h"

using loadflow::CaseForm;
using loadflow::NetworkCase;

namespace {

std::unique_ptr<NetworkCase> fresh() {
  return std::make_unique<NetworkCase>();
}

// Uses EXPECT, not ASSERT, because gtest's fatal assertions return without a value and so need a
// void function. The file is closed before it is read back.
std::string example_text() {
  auto c = fresh();
  harness::TempDir dir;
  plat::TextFile f;
  EXPECT_TRUE(f.open("ex.sss", plat::TextFile::Replace));
  loadflow::write_example_network(*c, f);
  EXPECT_TRUE(f.close());
  return harness::read_text("ex.sss");
}

// Reads text as p_flow.sss and returns the trace.
std::string read(NetworkCase& c, const std::string& text, CaseForm form = {}) {
  // The capture has to be open before readcase runs, or its trace lines would not land in cap. A
  // FileFormatError passes through to the caller, which the refusal test relies on.
  plat::CaptureScope cap;
  loadflow::readcase(c, text, form);
  return cap.trace();
}

}  // namespace

TEST(ExampleNetwork, WrittenWithLeadingBlanksAndReadBackWithItsTraceLines) {
  std::string text = example_text();
  // The header is two numbers of widths 3 and 4 and a newline, hence 8 characters.
  EXPECT_EQ(text.substr(0, 8), "  7   0\n");
  EXPECT_NE(
      text.find("\n  2  TL13834    2   -10.600 15.100   10.900 -15.500  TB138 CP138  0.181  1.318  0.900   "
                "1 140.700 142.200\n"),
      std::string::npos);
  EXPECT_NE(text.find("\n  5   6  138.00 100000000.00\nLNLTAP  0.0000  0.0000\n"), std::string::npos);
  EXPECT_EQ(text.find("Bus"), std::string::npos);  // no results section

  auto c = fresh();
  std::string trace = read(*c, text);
  EXPECT_EQ(
      trace.substr(0, trace.find("from p_flow.sss 2 ")),
      "from p_flow.sss Liin = 7 Trin = 0\n"
      "from p_flow.sss 1 TL13835B  0.00   0.00  -29.50   9.50 LNLTAP    LNL138  1.3900   4.1590  2.1320 "
      "140.0000 141.9000\n");
  EXPECT_NE(
      trace.find("from p_flow.sss Nslk = 5\nfrom p_flow.sss injections specified = 6 slack bus     MAR138\n"
                 "from p_flow.sss p.u. voltages =  1.0145  1.0283\n"),
      std::string::npos);
  EXPECT_EQ(c->Liin, 7);
  EXPECT_EQ(c->Trin, 0);
  EXPECT_EQ(c->Nslk, 5);
  EXPECT_EQ(c->Ninj, 6);
  EXPECT_FLOAT_EQ(c->Vnominal, 138.0f);
  EXPECT_FLOAT_EQ(c->Sbase, 1e8f);
  EXPECT_FLOAT_EQ(c->BSMW, 100.0f);
  EXPECT_EQ(c->Linename[2].str(), "TL13834");  // the leading blank is gone
  EXPECT_EQ(c->Saveslk.str(), "MAR138");
  EXPECT_FLOAT_EQ(c->Ypu[3], 7.12f * 0.005f);
  EXPECT_FLOAT_EQ(c->VPUF[1], 140.0f / 138.0f);
  EXPECT_FLOAT_EQ(c->VPUF[8], 141.9f / 138.0f);
  EXPECT_FLOAT_EQ(c->PoutMW[3], -27.35f);
}

TEST(CaseFile, SolvedCaseRoundTripsWithMarkersTransformerAndBase) {
  auto c = fresh();
  read(*c, example_text());
  c->LINTYPE[2] = 2;  // a transformer with tap 1.05 and a phase shifter of 3 degrees
  // For these two line types the Y field holds the tap or the angle itself, so it must come back
  // unscaled: 1.05 and 3.0.
  c->Y100[2] = c->Ypu[2] = 1.05f;
  c->LINTYPE[4] = 0;
  c->Y100[4] = c->Ypu[4] = 3.0f;
  c->BINTYPE[1] = 98;            // from end of line 1
  c->BINTYPE[c->Liin + 5] = 99;  // to end of line 5
  c->BINTYPE[6] = 98;            // both ends of line 6: written as 99
  c->BINTYPE[c->Liin + 6] = 99;
  // Sbase is in VA and BSMW in MVA. Both describe one base, 2e8 / 1e6 = 200, so they are changed
  // together.
  c->Sbase = 2e8f;
  c->BSMW = 200.0f;
  {
    plat::CaptureScope cap;
    // Fills NBUSES, MP1 and MQ1, which the loop below and the voltage checks index by. The scope
    // keeps its trace out of the test output.
    loadflow::findbusses(*c, loadflow::kPflowNumbering);
  }
  for (int b = 1; b <= c->NBUSES; ++b) c->VMAG[b] = 1.0f + 0.01f * b;
  for (int i = 1; i <= c->Liin; ++i) c->Pin[i] = 0.1f * i, c->Qout[i] = -0.05f * i;
  // Makes savecase write the computed flows and voltages set above; without it the values that
  // were read would be written back, as the next test shows.
  c->solved = true;

  for (bool markers : {true, false}) {
    harness::TempDir dir;
    plat::TextFile f;
    ASSERT_TRUE(f.open("p_flow.sss", plat::TextFile::Replace));
    loadflow::savecase(
        *c, f,
        CaseForm{"p_flow.sss", markers ? loadflow::LineCode::Markers : loadflow::LineCode::LineNumber});
    ASSERT_TRUE(f.close());
    std::string text = harness::read_text("p_flow.sss");
    EXPECT_NE(text.find(" 200000000.00\n"), std::string::npos);
    auto back = fresh();
    read(*back, text,
         CaseForm{"p_flow.sss", markers ? loadflow::LineCode::Markers : loadflow::LineCode::LineNumber});
    EXPECT_EQ(back->Trin, 1);
    EXPECT_FLOAT_EQ(back->Sbase, 2e8f);
    EXPECT_EQ(back->LINTYPE[2], 2);
    EXPECT_FLOAT_EQ(back->Ypu[2], 1.05f);
    EXPECT_EQ(back->LINTYPE[4], 0);
    EXPECT_FLOAT_EQ(back->Ypu[4], 3.0f);
    for (int i = 1; i <= 7; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(back->Linename[i].str(), c->Linename[i].str());
      EXPECT_NEAR(back->PinMW[i], 20.0f * i, 1e-3);  // 0.1 i p.u. on 200 MVA
      EXPECT_NEAR(back->QoutMW[i], -10.0f * i, 1e-3);
      EXPECT_NEAR(back->Vfrom[i], c->VMAG[c->MP1[i]] * 138.0f, 1e-3);
      EXPECT_NEAR(back->Vto[i], c->VMAG[c->MQ1[i]] * 138.0f, 1e-3);
      EXPECT_FLOAT_EQ(back->R100[i], c->R100[i]);
    }
    int codes[] = {0, 98, 2, 3, 4, 99, 99, 7};
    for (int i = 1; i <= 7; ++i) {
      std::string code = plat::format("\n%3d %s  %3d ", i, c->Linename[i].c_str(), markers ? codes[i] : i);
      EXPECT_NE(("\n" + text).find(code), std::string::npos) << code;
    }
    EXPECT_EQ(back->BINTYPE[1], markers ? 98 : 0);
    EXPECT_EQ(back->BINTYPE[7 + 6], markers ? 99 : 0);
  }
}

TEST(CaseFile, UnsolvedSaveKeepsTheFlowsAndVoltagesThatWereRead) {
  std::string text = example_text();
  auto c = fresh();
  read(*c, text);
  harness::TempDir dir;
  plat::TextFile f;
  ASSERT_TRUE(f.open("p_flow.sss", plat::TextFile::Replace));
  loadflow::savecase(*c, f, CaseForm{});
  ASSERT_TRUE(f.close());
  // The same records; only the leading blanks of the five example names are gone.
  std::string expected = text;
  // These names were written with a blank in front, which the reader takes as a separator.
  // Dropping one blank per record turns the example into what a save must give; a pattern that is
  // not found would make replace throw.
  for (int i : {2, 3, 4, 5, 7}) {
    std::string with_blank = plat::format("\n%3d  T", i);
    expected.replace(expected.find(with_blank), with_blank.size(), plat::format("\n%3d T", i));
  }
  EXPECT_EQ(harness::read_text("p_flow.sss"), expected);
}

TEST(CaseFile, SlackPositionIsTheLastRecordBearingTheSlackName) {
  auto c = fresh();
  read(*c, example_text());
  // Records 5 and 6 now both bear the slack name. Although Nslk is set to 5, the saved base record
  // must say 6, so the position is looked up by name at the save.
  c->INJNAME[6] = "mar138";  // letter case ignored, the last match stands
  c->Nslk = 5;
  harness::TempDir dir;
  plat::TextFile f;
  ASSERT_TRUE(f.open("x", plat::TextFile::Replace));
  loadflow::savecase(*c, f, CaseForm{});
  ASSERT_TRUE(f.close());
  EXPECT_NE(harness::read_text("x").find("\n  6   6  138.00"), std::string::npos);
}

TEST(CaseFile, FilesThatDoNotFitTheLayoutAreRefusedNamingRecordAndField) {
  const std::string line = "1 L1 1 0 0 0 0 A B 1 2 3 1 138 138\n";
  const std::string tail = "1 2 138 1e8\nA 0 0\nB 1 1\n";
  // Builds n line records. Chained lines share ends, B1-B2, B2-B3, and name n + 1 busses; distinct
  // ones name 2n. So 20 chained lines bring the 21st bus at the to end of record 20, while 11
  // distinct ones bring it at the from end of record 11. At 19 chained lines the count is exactly
  // 20.
  auto lines = [](int n, bool distinct) {
    std::string s;
    for (int i = 1; i <= n; ++i)
      s += plat::format("%d L%d %d 0 0 0 0 B%d B%d 1 2 3 1 138 138\n", i, i, i, distinct ? 2 * i : i,
                        distinct ? 2 * i + 1 : i + 1);
    return s;
  };
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"early end", "1 0\n" + line + "1 2 138",
       "p_flow.sss: base record: Sbase: missing (the file ends early)"},
      {"non-numeric", "1 0\n1 L1 1 0 0 x 0 A B 1 2 3 1 138 138\n" + tail,
       "p_flow.sss: line record 1: Pout: not a number: \"x\""},
      {"long name", "1 0\n1 L1 1 0 0 0 0 ABCDEFGHIJ B 1 2 3 1 138 138\n" + tail,
       "p_flow.sss: line record 1: from bus: \"ABCDEFGHIJ\" longer than 9 characters"},
      {"Liin", "21 0\n" + lines(21, false), "p_flow.sss: case header: Liin: 21 outside 0..20"},
      {"Ninj", "1 0\n" + line + "1 21 138 1e8\n", "p_flow.sss: base record: Ninj: 21 outside 0..20"},
      {"buses", "20 0\n" + lines(20, false) + tail,
       "p_flow.sss: line record 20: to bus: a bus beyond the 20 a case can hold"},
      {"buses from", "11 0\n" + lines(11, true) + tail,
       "p_flow.sss: line record 11: from bus: a bus beyond the 20 a case can hold"},
      {"LINTYPE", "1 0\n1 L1 1 0 0 0 0 A B 1 2 3 7 138 138\n" + tail,
       "p_flow.sss: line record 1: LINTYPE: 7 outside 0..2"},
      {"injection", "1 0\n" + line + "1 2 138 1e8\nA 0 0\nB 1\n",
       "p_flow.sss: injection record 2: Q: missing (the file ends early)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto c = fresh();
    try {
      read(*c, k.text);
      // Reached when read returns normally. An exception of another type is not caught here and
      // fails the test through gtest.
      ADD_FAILURE() << "accepted";
    } catch (const plat::FileFormatError& e) {
      EXPECT_EQ(std::string(e.what()), k.message);
    }
  }
  // Twenty buses still fit.
  auto c = fresh();
  EXPECT_NO_THROW(read(*c, "19 0\n" + lines(19, false) + tail));
}

TEST(CaseFile, SlackPositionOutsideTheListNamesNoBus) {
  auto c = fresh();
  read(*c, "1 0\n1 L1 1 0 0 0 0 A B 1 2 3 1 138 138\n5 2 138 1e8\nA 0 0\nB 1 1\n");
  // A slack position of 5 with 2 injection records is not refused: the number is kept as read, and
  // no name is taken from beyond the list.
  EXPECT_EQ(c->Nslk, 5);
  EXPECT_TRUE(c->Saveslk.empty());
}

TEST(Vclass, ClassBoundariesAndTheCarriedBase) {
  auto c = fresh();
  c->Vnominal = 138.0f;
  struct Step {
    float kV, base;
  };
  // In order: the class base carries from one line end to the next.
  const Step steps[] = {{100, 13.8f}, {120, 138}, {150, 138}, {250, 230}, {400, 345},   {600, 565},
                        {700, 565},   {138, 138}, {110, 138}, {151, 230}, {119.9f, 230}};
  // All steps share one case, so their order matters. 110 and 119.9 lie between the classes and
  // use the base left by the step before: 110 / 138 = 0.797, but 119.9 / 230 = 0.521.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.kV);
    EXPECT_FLOAT_EQ(loadflow::VCLASS(*c, s.kV), s.kV / s.base);
    EXPECT_FLOAT_EQ(c->vclass_base, s.base);
  }
  // A first line end in no class: the nominal voltage stands in for the missing base.
  auto d = fresh();
  d->Vnominal = 115.0f;
  EXPECT_FLOAT_EQ(loadflow::VCLASS(*d, 110.0f), 110.0f / 115.0f);
  EXPECT_FLOAT_EQ(d->vclass_base, 0.0f);
}

TEST(Findbusses, ExampleNumberingSlackAndTrace) {
  auto c = fresh();
  read(*c, example_text());
  plat::CaptureScope cap;
  loadflow::findbusses(*c, loadflow::kPflowNumbering);
  const char* names[] = {"", "LNLTAP", "LNL138", "TB138", "CP138", "MAR138", "TA138"};
  for (int b = 1; b <= 6; ++b) EXPECT_EQ(c->busname[b].str(), names[b]);
  int from[] = {0, 1, 3, 5, 4, 6, 6, 6}, to[] = {0, 2, 4, 3, 2, 4, 1, 5};
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(c->MP1[i], from[i]);
    EXPECT_EQ(c->MQ1[i], to[i]);
  }
  EXPECT_EQ(c->NBUSES, 6);
  EXPECT_EQ(c->NLINES, 7);
  EXPECT_EQ(c->Trin, 0);
  EXPECT_EQ(c->Nslk, 5);
  EXPECT_FLOAT_EQ(c->BUSV0[5], 142.7f);
  EXPECT_FLOAT_EQ(c->V_REF, 142.7f / 138.0f);
  EXPECT_FLOAT_EQ(c->Vslack, c->V_REF);
  const std::string& t = cap.trace();
  EXPECT_EQ(t.substr(0, t.find("from NBUSES=   3")),
            "from NBUSES=   1     LNLTAP  1.0145 BINTYPE= 0 tcomp = 0.00000\n"
            "to NBUSES=   2     LNL138  1.0283 BINTYPE =  0 tcomp = 0.00000\n"
            "   1 frombus =     LNLTAP   2 tobus =     LNL138\n");
  EXPECT_NE(t.find("j=   5 bus =     MAR138  voltage = 142.7000 p/u.\n"
                   "j=   5 result =  0 Saveslk =     MAR138  voltage = 142.7000 p/u.\nSlack =     MAR138\n"),
            std::string::npos);
  EXPECT_NE(t.find("Line =  7 MP1 =  6 MQ1 =  5\nNBUSES =  6 return from findbusses\n"), std::string::npos);

  // pflowpq's form traces without markers.
  plat::CaptureScope cap2;
  loadflow::findbusses(*c, loadflow::kPflowpqNumbering);
  // The two expected lines are 36 and 34 characters long with their newlines, 70 together. The
  // case was already numbered, so this also shows that a second run starts again at bus 1.
  EXPECT_EQ(cap2.trace().substr(0, 70),
            "from NBUSES=   1     LNLTAP  1.0145\nto NBUSES=   2     LNL138  1.0283\n");
}

TEST(Findbusses, LetterCaseMarkersTransformersAndAnUnknownSlack) {
  auto c = fresh();
  read(*c,
       "3 0\n"
       "1 A 98 0 0 0 0 Bus1 bus2 1 2 3 1 140 141\n"     // from end marked, first naming: regulated
       "2 B 98 0 0 0 0 BUS1 Bus3 1 2 1.05 2 139 142\n"  // marked again, bus already numbered: nothing
       "3 C 99 0 0 0 0 bus2 BUS4 1 2 3 1 138 143\n"     // to end marked, first naming
       "1 4 138 1e8\nBUS1 0 0\nBus2 0 0\nBUS3 0 0\nbus4 0 0\n");
  plat::CaptureScope cap;
  loadflow::findbusses(*c, loadflow::kPflowNumbering);
  EXPECT_EQ(c->NBUSES, 4);
  EXPECT_EQ(c->busname[1].str(), "Bus1");  // spelled as first named
  EXPECT_EQ(c->MP1[2], 1);
  EXPECT_EQ(c->MP1[3], 2);
  EXPECT_EQ(c->Trin, 1);
  EXPECT_FLOAT_EQ(c->tcomp[1], 140.0f / 138.0f);
  EXPECT_FLOAT_EQ(c->tcomp[2], 0.0f);
  EXPECT_FLOAT_EQ(c->tcomp[3 + 3], 143.0f / 138.0f);
  EXPECT_EQ(c->Nslk, 1);  // Saveslk "BUS1" matches "Bus1"
  EXPECT_FLOAT_EQ(c->V_REF, 140.0f / 138.0f);

  c->Saveslk = "NOWHERE";
  c->Nslk = 3;
  // No end voltage of this case gives 0.9 p.u., so finding it afterwards proves that an unmatched
  // slack name leaves the reference and the position alone.
  c->V_REF = c->Vslack = 0.9f;
  loadflow::findbusses(*c, loadflow::kPflowNumbering);
  EXPECT_EQ(c->Nslk, 3);
  EXPECT_FLOAT_EQ(c->V_REF, 0.9f);
  EXPECT_FLOAT_EQ(c->Vslack, 0.9f);
}
