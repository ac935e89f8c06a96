/*
 * Fills a NetworkCase from constant tables and writes the built-in one out as a case file.
 * fill_example does the filling for any pair of tables, so other programs can pass their own;
 * ExampleNetwork passes the two below, and write_example_network saves the result with the default
 * CaseForm.
 */
#include "loadflow/example_network.h"

#include "loadflow/case_file.h"
#include "loadflow/percent_to_pu.h"

namespace loadflow {

namespace {

// Five names carry a leading blank, as the example always had.
constexpr ExampleLine kLines[] = {
    {"TL13835B", "LNLTAP", "LNL138", 1.39f, 4.159f, 2.132f, 0, 0, -29.5f, 9.5f, 140.0f, 141.9f, 1, 2},
    {" TL13834", "TB138", "CP138", 0.181f, 1.318f, 0.9f, -10.6f, 15.1f, 10.9f, -15.5f, 140.7f, 142.2f, 3, 4},
    {" TL13830", "MAR138", "TB138", 0.174f, 1.27f, 7.12f, 29.7f, -10.1f, -27.35f, 8.02f, 142.7f, 140.7f, 5,
     3},
    {" Tl13837", "CP138", "LNL138", 0.435f, 1.154f, 0.66f, 6.82f, 8.02f, -7.6f, -9.4f, 142.2f, 141.9f, 4, 2},
    {" Tl13838", "TA138", "CP138", 0.59f, 3.04f, 1.6f, 43.2f, -15.6f, -43.34f, 15.4f, 141.7f, 142.2f, 6, 4},
    {"TL13835A", "TA138", "LNLTAP", 0.2f, 0.13f, 0.1f, 92.8f, -25.01f, 0, 0, 141.7f, 140.0f, 6, 1},
    {" TL13831", "TA138", "MAR138", 0.46f, 3.35f, 2.256f, 35.1f, -16.7f, -35.5f, 15.8f, 141.7f, 142.7f, 6, 5},
};

// In the order of the bus numbers in kLines, LNLTAP 1 to TA138 6, so position 5, the slack, is
// MAR138.
constexpr ExampleInjection kInjections[] = {
    {"LNLTAP", 0, 0},          {"LNL138", -37.3f, 0.1f}, {"TB138", -37.9f, 23.12f},
    {"CP138", -25.62f, 7.92f}, {"MAR138", -7.6f, 5.7f},  {"TA138", 171.1f, -57.31f},
};

}  // namespace

void fill_example(NetworkCase& c, std::span<const ExampleLine> lines,
                  std::span<const ExampleInjection> injections, int Nslk) {
  c.Liin = static_cast<int>(lines.size());
  c.Trin = 0;
  int i = 0;
  for (const ExampleLine& l : lines) {
    // Raised before use: the case's tables are filled from 1, not 0.
    ++i;
    c.Linename[i] = l.name;
    c.frombus[i] = l.from;
    c.tobus[i] = l.to;
    set_line_percent(c, i, l.R, l.X, l.Y, 1);
    c.LINTYPE[i] = 1;
    c.PinMW[i] = l.Pin;
    c.QinMW[i] = l.Qin;
    c.PoutMW[i] = l.Pout;
    c.QoutMW[i] = l.Qout;
    c.Vfrom[i] = l.Vfrom;
    c.Vto[i] = l.Vto;
    c.MP1[i] = l.MP1;
    c.MQ1[i] = l.MQ1;
  }
  c.Nslk = Nslk;
  c.Ninj = static_cast<int>(injections.size());
  c.Vnominal = 138.0f;
  c.Sbase = 1e8f;
  // Sbase in MW: 1e8 VA / 1e6 = 100. The two must change together.
  c.BSMW = 100.0f;
  int k = 0;
  for (const ExampleInjection& inj : injections) {
    ++k;
    c.INJNAME[k] = inj.bus;
    c.PINJ[k] = inj.P;
    c.QINJ[k] = inj.Q;
  }
  // Must follow the loop that fills INJNAME; Nslk has to lie from 1 to Ninj.
  c.Saveslk = c.INJNAME[c.Nslk];
  // Makes a save write the flows and voltages set above, not those of an earlier solution held in
  // c.
  c.solved = false;
}

void ExampleNetwork(NetworkCase& c) {
  fill_example(c, kLines, kInjections, 5);
}

void write_example_network(NetworkCase& c, plat::TextFile& f) {
  ExampleNetwork(c);
  c.BINTYPE.fill(0);
  savecase(c, f, CaseForm{});
}

}  // namespace loadflow
