/*
 * Feeds p_flow.sss texts to the snapshot reader and checks the tables it fills, the trace it
 * prints and the errors it throws. Accepted inputs go through the texts helpers, which build a
 * Snapshot for one estimator variant and return the printed trace. Refused inputs call
 * read_snapshot directly inside a capture, so that both the exception and the silence before it
 * can be checked. Tables count from 1, and buses are numbered in the order in which the line
 * records first name them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "estimation/snapshot.h"
#include "tests/estimation/snapshot_texts.h"

using estimation::Snapshot;
using estimation::Variant;

namespace {

// Collects the numbers of the status entries at or below 0, in ascending order, so one comparison
// catches both a missing exclusion and an extra one.
std::vector<int> excluded(const Snapshot& s) {
  std::vector<int> out;
  for (int n = 1; n <= estimation::kStatusEntries; ++n)
    if (s.MSTAT[n] <= 0) out.push_back(n);
  return out;
}

}  // namespace

TEST(ReadSnapshot, ExampleNetworkInBothEstimators) {
  const std::string text = texts::example_text();
  for (Variant v : {Variant::stateest, Variant::lineest}) {
    SCOPED_TRACE(v == Variant::stateest ? "stateest" : "lineest");
    auto s = texts::snapshot(v);
    const std::string trace = texts::read(*s, text);
    EXPECT_EQ(s->NLINES, 7);
    EXPECT_EQ(s->Liin, 7);
    // An ASSERT, because the loop below reads names by bus number and would mean nothing with
    // another bus count.
    ASSERT_EQ(s->NBUSES, 6);
    const char* order[] = {"LNLTAP", "LNL138", "TB138", "CP138", "MAR138", "TA138"};
    for (int j = 1; j <= 6; ++j) {
      EXPECT_EQ(s->busname[j].str(), order[j - 1]);
      EXPECT_EQ(s->BSTAT[j], 1);
      EXPECT_EQ(s->INJBUS[j], j);
    }
    // MAR138 keeps number 5 although there are six buses: reading does not move the reference bus
    // to the end.
    EXPECT_EQ(s->Nslk, 5);
    EXPECT_FLOAT_EQ(s->V_REF, 142.7f / 138);
    EXPECT_EQ(excluded(*s), (std::vector<int>{1, 3, 85, 87, 129, 131}));
    // Line 1: no flow at the from end; the to end carries -29.5 - j9.5... into the line.
    EXPECT_EQ(s->Iin[1], 0);
    // The magnitude is MVA * 1000 / kV, with no root of 3: sqrt(29.5^2 + 9.5^2) = 30.99 MVA at
    // 141.9 kV gives about 218.4.
    EXPECT_NEAR(s->Iout[1], -std::sqrt(29.5 * 29.5 + 9.5 * 9.5) * 1000 / 141.9, 1e-3);
    EXPECT_FLOAT_EQ(s->Vfrom[1], 140.0f / 138);
    EXPECT_FLOAT_EQ(s->Rpu[1], 0.0139f);
    EXPECT_FLOAT_EQ(s->Xpu[1], 0.04159f);
    // Line charging is read in percent and stored as the half at one end: 2.132 * 0.5 / 100 =
    // 0.01066.
    EXPECT_FLOAT_EQ(s->Ypu[1], 2.132f * 0.5f / 100);
    EXPECT_LT(s->Iin[2], 0);
    EXPECT_GT(s->Iout[2], 0);
    EXPECT_FLOAT_EQ(s->Pin[3], 29.7e6f);
    EXPECT_FLOAT_EQ(s->PBUS[6], 171.1e6f);
    EXPECT_EQ(s->MP1[7], 6);
    EXPECT_EQ(s->MQ1[7], 5);
    EXPECT_NE(
        trace.find(
            "  1 TL13835B       0.000   0.000    -29.500   9.500  LNLTAP LNL138   1.390   4.159   2.132\n"
            "indices   1   1 140.0 141.9 \nLine  1 name is : TL13835B\n "),
        std::string::npos);
    EXPECT_NE(trace.find(" 6 injections at p.u.  Sbase =  100000000, Vbase =     138\n"), std::string::npos);
    EXPECT_NE(trace.find("Injection =  5     MAR138   -7.600   5.700\n"), std::string::npos);
    EXPECT_NE(trace.find(" Voltage reference = 1.034058  p.u.at bus   5\n"), std::string::npos);
    EXPECT_NE(trace.find("  3  0.00174 0.01270 0.03560    29.700   -10.100   -27.350     8.020\n"),
              std::string::npos);
    // The two variants trace buses differently, so each of these texts must appear for one variant
    // and be absent for the other.
    const bool bus_lines = trace.find(
                               "\n NBUSES=   1          LNLTAP V= 140.00000\n"
                               "NBUSES=   2          LNL138 Vto=141.89999\n") != std::string::npos;
    EXPECT_EQ(bus_lines, v == Variant::stateest);
    const bool saved_lines = trace.find(" Saved bus=   6 Bus = TA138  V=   1.027 \n") != std::string::npos;
    EXPECT_EQ(saved_lines, v == Variant::lineest);
  }
}

TEST(ReadSnapshot, TransformerRecordPerVariant) {
  const std::string text = texts::case_text(
      {"1 T1 1 10 2 -10 -1.5 A B 0.5 10 1.05 2 138 139", "2 L2 2 5 1 -5 -1 B C 1 4 2 1 139 138"},
      "1 2 138 1e8", {"A 10 2", "C -5 -1"}, 1);
  // For a type 2 record the Y field holds the tap, 1.05. stateest scales the impedance by it (R =
  // 0.5 * 1.05 / 100 = 0.00525) and keeps the tap in Ypu. lineest leaves R at 0.005 and halves the
  // same field as if it were charging, 0.00525.
  struct Case {
    Variant v;
    float Rpu, Xpu, Ypu;
    int LINTYPE;
    bool warned;
  } cases[] = {
      {Variant::stateest, 0.5f * 1.05f / 100, 10 * 1.05f / 100, 1.05f, 2, false},
      {Variant::lineest, 0.5f / 100, 10.0f / 100, 1.05f * 0.5f / 100, 1, true},
  };
  for (const Case& c : cases) {
    auto s = texts::snapshot(c.v);
    const std::string trace = texts::read(*s, text);
    EXPECT_FLOAT_EQ(s->Rpu[1], c.Rpu);
    EXPECT_FLOAT_EQ(s->Xpu[1], c.Xpu);
    EXPECT_FLOAT_EQ(s->Ypu[1], c.Ypu);
    EXPECT_EQ(s->LINTYPE[1], c.LINTYPE);
    // The type as read survives in both variants, even where lineest works with type 1.
    EXPECT_EQ(s->LINTYPEread[1], 2);
    EXPECT_EQ(trace.find("lineest models the 1 transformer records of p_flow.sss as lines (no tap)\n") !=
                  std::string::npos,
              c.warned);
  }
}

TEST(ReadSnapshot, ZeroKilovoltEndsAndLetterCase) {
  // Bus b is first named by a 0 kV end; its later 139 kV end does not change VBUS. "b" and
  // "B" are one bus.
  const std::string text =
      texts::case_text({"1 L1 1 10 2 -10 -1.5 A B 0.5 10 1 1 138 0", "2 L2 2 5 1 -5 -1 b C 1 4 2 1 139 138"},
                       "1 2 138 1e8", {"A 10 2", "C -5 -1"});
  auto s = texts::snapshot(Variant::stateest);
  texts::read(*s, text);
  ASSERT_EQ(s->NBUSES, 3);
  EXPECT_EQ(s->MQ1[1], 2);
  EXPECT_EQ(s->MP1[2], 2);
  EXPECT_EQ(s->VBUS[2], 0);
  // A current needs a voltage to divide by, so at 0 kV it is stored as 0 and excluded below, while
  // the P of the same end stays usable.
  EXPECT_EQ(s->Iout[1], 0);
  EXPECT_EQ(s->MSTAT[estimation::bus_status(2, estimation::MeasV)], estimation::kExcluded);
  EXPECT_EQ(s->MSTAT[estimation::line_status(1, estimation::ToEnd, estimation::MeasI)],
            estimation::kExcluded);
  EXPECT_EQ(s->MSTAT[estimation::line_status(1, estimation::ToEnd, estimation::MeasV)],
            estimation::kExcluded);
  EXPECT_EQ(s->MSTAT[estimation::line_status(1, estimation::ToEnd, estimation::MeasP)],
            estimation::kAvailable);
  // Bus B has no injection record: its zero injection is measured.
  EXPECT_EQ(s->MSTAT[estimation::bus_status(2, estimation::MeasP)], estimation::kAvailable);
}

TEST(ReadSnapshot, ReferenceIsTheBusThatInjectionRecordNslkNames) {
  // The records list C before A: record 1 names C, which is bus 3.
  const std::string text = texts::case_text(
      {"1 L1 1 10 2 -10 -1.5 A B 0.5 10 1 1 138 139", "2 L2 2 5 1 -5 -1 B C 1 4 2 1 139 137"}, "1 2 138 1e8",
      {"C -5 -1", "A 10 2"});
  auto s = texts::snapshot(Variant::stateest);
  texts::read(*s, text);
  // The record number and the bus number are kept apart. Taking record number 1 for a bus would
  // make A the reference, at 138 / 138 = 1 instead of 137 / 138.
  EXPECT_EQ(s->NslkRecord, 1);
  EXPECT_EQ(s->Nslk, 3);
  EXPECT_FLOAT_EQ(s->V_REF, 137.0f / 138);
  // Injections are stored by bus, not by record: the 10 MW of record 2 lands in entry 1.
  EXPECT_FLOAT_EQ(s->PBUS[1], 10e6f);
  EXPECT_FLOAT_EQ(s->PBUS[3], -5e6f);
}

TEST(ReadSnapshot, RefusesWhatTheEstimatorCannotUse) {
  const std::string l1 = "1 L1 1 10 2 -10 -1.5 A B 0.5 10 1 1 138 139";
  const std::string l2 = "2 L2 2 5 1 -5 -1 B C 1 4 2 1 139 137";
  const std::string base = "1 2 138 1e8";
  const std::vector<std::string> inj = {"A 10 2", "C -5 -1"};
  std::string many;
  // Each text departs from a readable case in one respect. The bases 0.004 and 0.001 are positive
  // but would be written as 0.00 with two decimals. The counts 53 and 22 must be refused before
  // the records they announce are read, since those records are not there and a late check would
  // report a missing field instead.
  struct Case {
    std::string text, message;
  } cases[] = {
      {texts::case_text({l1, "2 L2 2 5 1 -5 -1 B C 0 0 2 1 139 137"}, base, inj),
       "p_flow.sss: line record 2: R, X: no series impedance to estimate with (a jumper of the power flow)"},
      {texts::case_text({l1, "2 L2 2 5 1 -5 -1 B C 1 4 0 2 139 137"}, base, inj),
       "p_flow.sss: line record 2: Y: a tap written as 0.000 gives the transformer no admittance"},
      {texts::case_text({l1, l2}, "1 2 138 0", inj),
       "p_flow.sss: base record: Sbase: must be at least 0.01 VA"},
      {texts::case_text({l1, l2}, "1 2 -1 1e8", inj),
       "p_flow.sss: base record: Vnominal: must be at least 0.01 kV"},
      {texts::case_text({l1, l2}, "1 2 0.004 1e8", inj),
       "p_flow.sss: base record: Vnominal: must be at least 0.01 kV"},
      {texts::case_text({l1, l2}, "1 2 138 0.001", inj),
       "p_flow.sss: base record: Sbase: must be at least 0.01 VA"},
      {texts::case_text({l1, l2}, "0 2 138 1e8", inj),
       "p_flow.sss: base record: Nslk: no injection record 0"},
      {texts::case_text({l1, l2}, "3 2 138 1e8", inj),
       "p_flow.sss: base record: Nslk: no injection record 3"},
      {texts::case_text({l1, l2}, "2 2 138 1e8", {"A 10 2", "Z 1 1"}),
       "p_flow.sss: base record: Nslk: injection record 2 (Z) names no bus of the line records"},
      {texts::case_text({l1, "2 L2 2 5 1 -5 -1 B C 1 4 2 1 139 0"}, "2 2 138 1e8", inj),
       "p_flow.sss: line record 2: Vto: 0 kV at the reference bus C: no reference voltage"},
      {texts::case_text({l1, "2 L2 2 5 1 -5 -1 B C 1 4 2 7 139 137"}, base, inj),
       "p_flow.sss: line record 2: LINTYPE: 7 outside 0..2"},
      {texts::case_text({l1, "2 L2 2 5 1 -5 -1 B ABCDEFGHIJKLMNO 1 4 2 1 139 137"}, base, inj),
       "p_flow.sss: line record 2: to bus: \"ABCDEFGHIJKLMNO\" longer than 14 characters"},
      {"53 0\n", "p_flow.sss: case header: Liin: 53 outside 0..52"},
      {texts::case_text({l1, l2}, "1 22 138 1e8", inj), "p_flow.sss: base record: Ninj: 22 outside 0..21"},
      {texts::case_text({l1, l2}, base, {"A 10 2"}),
       "p_flow.sss: injection record 2: bus name: missing (the file ends early)"},
  };
  for (const Case& c : cases) {
    auto s = texts::snapshot(Variant::stateest);
    plat::CaptureScope cap;
    try {
      estimation::read_snapshot(*s, c.text);
      // Reached only when nothing was thrown; without it an accepted text would pass unnoticed.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const plat::FileFormatError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    // A refused text leaves no trace, so the reader must finish checking before it prints.
    EXPECT_EQ(cap.trace(), "") << c.message;
  }
}

TEST(ReadSnapshot, RefusesATwentySecondBus) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 21; ++i)
    lines.push_back(std::to_string(i) + " L" + std::to_string(i) + " 1 1 1 -1 -1 B" + std::to_string(i) +
                    " B" + std::to_string(i + 1) + " 1 4 2 1 138 138");
  auto s = texts::snapshot(Variant::stateest);
  plat::CaptureScope cap;
  try {
    estimation::read_snapshot(*s, texts::case_text(lines, "1 1 138 1e8", {"B1 1 1"}));
    ADD_FAILURE() << "22 buses accepted";
  } catch (const plat::FileFormatError& e) {
    // Both sides are C strings here, so EXPECT_EQ would compare addresses rather than text.
    EXPECT_STREQ(e.what(), "p_flow.sss: line record 21: to bus: a bus beyond the 21 a case can hold");
  }
}
