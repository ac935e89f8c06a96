/*
 * Checks that moving the reference bus to the last position renumbers names, line ends and
 * injections together. Each test reads the built-in example in a temporary folder, runs the switch
 * with its trace captured, then inspects the snapshot, the trace or busname.dat. In stateest the
 * injection values move with their buses; in lineest they stay put and INJBUS carries the new
 * positions.
 */
#include "estimation/switchslack.h"

#include <gtest/gtest.h>

#include "estimation/snapshot_file.h"
#include "tests/estimation/snapshot_texts.h"

using estimation::Variant;

namespace {

std::string switched(estimation::Snapshot& s) {
  plat::CaptureScope cap;
  estimation::switchslack(s);
  return cap.trace();
}

}  // namespace

TEST(Switchslack, ExampleMovesTheReferenceLastInBothVariants) {
  const std::string text = texts::example_text();
  for (Variant v : {Variant::stateest, Variant::lineest}) {
    SCOPED_TRACE(v == Variant::stateest ? "stateest" : "lineest");
    // A new folder for each variant: a busname.dat left by the stateest pass would fail the
    // lineest check that none exists.
    harness::TempDir dir;
    auto s = texts::snapshot(v);
    texts::read(*s, text);
    const std::string trace = switched(*s);
    EXPECT_NE(trace.find(" jumbus -b \n   1   2   3   4   6   5 jumbus -b \n"), std::string::npos);
    EXPECT_EQ(s->busname[5].str(), "TA138");
    EXPECT_EQ(s->busname[6].str(), "MAR138");
    // This line ran from 6 to 5; with those two positions exchanged it runs from 5 to 6.
    EXPECT_EQ(s->MP1[7], 5);
    EXPECT_EQ(s->MQ1[7], 6);
    EXPECT_EQ(s->MP1[3], 6);  // MAR138 to TB138
    EXPECT_EQ(s->MQ1[3], 3);
    EXPECT_NE(trace.find("MP1,MQ1 =  5   6\n"), std::string::npos);
    EXPECT_FLOAT_EQ(s->V_REF, 142.7f / 138);
    if (v == Variant::stateest) {
      EXPECT_FLOAT_EQ(s->PBUS[5], 171.1e6f);
      EXPECT_FLOAT_EQ(s->PBUS[6], -7.6e6f);
      EXPECT_EQ(s->INJBUS[5], 5);
      EXPECT_EQ(harness::read_text("busname.dat"),
                "   1          LNLTAP\n   2          LNL138\n   3           TB138\n   4           CP138\n"
                "   5           TA138\n   6          MAR138\n");
      EXPECT_NE(trace.find(" Bus   5 = TA138 P,Q = 1.71100 -0.57310 Loc =   5\n"), std::string::npos);
      EXPECT_EQ(trace.find("switch slack"), std::string::npos);
    } else {
      EXPECT_FLOAT_EQ(s->PBUS[5], -7.6e6f);  // the data stay; their positions move
      EXPECT_EQ(s->INJBUS[5], 6);
      EXPECT_EQ(s->INJBUS[6], 5);
      EXPECT_EQ(estimation::data_entry(*s, 6), 5);
      EXPECT_NE(trace.find("switch slack to    6 location\n"), std::string::npos);
      EXPECT_FALSE(harness::exists("busname.dat"));
    }
  }
}

TEST(Switchslack, LastBusAsReferenceChangesNothing) {
  harness::TempDir dir;
  auto s = texts::snapshot(Variant::stateest);
  texts::read(*s, texts::example_text());
  // TA138 already holds position 6, so the order stays 1 to 6, yet busname.dat is still written.
  s->Nslk = 6;
  const std::string trace = switched(*s);
  EXPECT_NE(trace.find("   1   2   3   4   5   6 jumbus"), std::string::npos);
  EXPECT_EQ(s->busname[6].str(), "TA138");
  EXPECT_EQ(s->MP1[7], 6);
  EXPECT_TRUE(harness::exists("busname.dat"));
}

// Two switches in lineest: each position's name still goes with its own bus's data.
TEST(Switchslack, SecondSwitchInLineestKeepsNamesAndDataPaired) {
  harness::TempDir dir;
  auto s = texts::snapshot(Variant::lineest);
  texts::read(*s, texts::example_text());
  const auto original = *s;
  switched(*s);
  s->Nslk = 2;  // LNL138 becomes the reference
  switched(*s);
  // Position 2 now holds MAR138 (entry 5), 5 holds TA138 (entry 6) and 6 holds LNL138 (entry 2).
  // This three-way cycle is not its own inverse, so a lookup in the wrong direction shows here,
  // while a single swap would hide it.
  for (int p = 1; p <= 6; ++p) {
    const int j = estimation::data_entry(*s, p);
    const int orig = estimation::find_bus(original.busname, 6, s->busname[p].str());
    SCOPED_TRACE(s->busname[p].str());
    EXPECT_EQ(s->PBUS[j], original.PBUS[orig]);
    EXPECT_EQ(s->VBUS[j], original.VBUS[orig]);
  }
  EXPECT_EQ(s->busname[6].str(), "LNL138");
  EXPECT_EQ(s->busname[2].str(), "MAR138");
}
