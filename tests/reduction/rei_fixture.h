// Solved cases for the REI reduction: the built-in example and variations of it, solved
// by the power-flow engine as the reduction program solves them.
#pragma once

#include <utility>
#include <vector>

#include "loadflow/calcflow.h"
#include "loadflow/example_network.h"
#include "loadflow/findbusses.h"
#include "platform/console.h"
#include "reduction/rei_case.h"

namespace rei_fixture {

using reduction::ReiCase;

// A change of the example: line l becomes a transformer with tap a (or a phase shifter
// of a degrees), entered from either end, or gets a twin record, or bus b's injection
// changes.
struct Change {
  int transformer_line = 0;
  float tap = 1.0f;
  int twin_of_line = 0;
  int bus = 0;
  float P = 0, Q = 0;
  int lintype = 2;
  bool reversed = false;
};

inline ReiCase example(const Change& ch = {}) {
  ReiCase c;
  loadflow::ExampleNetwork(c);
  if (ch.transformer_line) {
    const int l = ch.transformer_line;
    c.LINTYPE[l] = ch.lintype;
    c.Y100[l] = c.Ypu[l] = ch.tap;
    c.Trin = ch.lintype == 2 ? 1 : 0;
    if (ch.reversed) std::swap(c.frombus[l], c.tobus[l]);
  }
  if (ch.twin_of_line) {
    const int l = ch.twin_of_line, n = ++c.Liin;
    c.Linename[n] = "TWIN";
    c.frombus[n] = c.frombus[l], c.tobus[n] = c.tobus[l];
    c.R100[n] = c.R100[l], c.X100[n] = c.X100[l], c.Y100[n] = c.Y100[l];
    c.Rpu[n] = c.Rpu[l], c.Xpu[n] = c.Xpu[l], c.Ypu[n] = c.Ypu[l];
    c.LINTYPE[n] = c.LINTYPE[l];
  }
  if (ch.bus) c.PINJ[ch.bus] = ch.P, c.QINJ[ch.bus] = ch.Q;
  for (int i = 1; i <= c.Ninj; ++i) c.status[i] = reduction::status_of(c.PINJ[i]);
  return c;
}

// Numbers the buses, solves the power flow and puts the slack's solved power into its
// injection, as the program does before the reduction. False when it did not converge.
inline bool solve(ReiCase& c) {
  plat::CaptureScope quiet;
  loadflow::findbusses(c, loadflow::kPflowpqNumbering);
  for (int i = 1; i <= c.Ninj; ++i) {
    c.PBUS[i] = c.PINJ[i] * 1e6f;
    c.QBUS[i] = c.QINJ[i] * 1e6f;
  }
  if (loadflow::calcflow(c, loadflow::FlowVariant::Reiloss) != loadflow::FlowOutcome::Converged) return false;
  c.PINJ[c.Nslk] = c.BSMW * c.PSLACK;
  c.QINJ[c.Nslk] = c.BSMW * c.QSLACK;
  return true;
}

}  // namespace rei_fixture
