/*
 * Turns a program name into its help paragraph and sends that to the right stream with a matching
 * status. A constant table holds one record of sentence pieces for each program. The public lookup
 * finds the record by name, joins its pieces with the wording common to all programs and passes
 * the result through the word wrapper. The argument handler calls that lookup, then picks the
 * stream and status from the command line alone. Nothing here keeps state between calls, so there
 * is no order to observe.
 */
#include "platform/usage.h"

#include <cstdio>

#ifndef SUITE_README
// A build may define this beforehand to name another place. It must be a string literal, quotes
// included, because usage() joins it to the neighbouring literal at compile time.
#define SUITE_README "README.md"
#endif

namespace plat {
namespace {

// The pieces must fit the sentence usage() builds: `computes` follows the program name, so it
// starts with a lower-case verb and has no full stop, as ", on an 80x25 text screen." comes right
// after it. `files` holds whole sentences, each with its full stop. The pointers refer to string
// literals, which live as long as the program.
struct Usage {
  // The key of the lookup as well as the first word of the paragraph.
  const char* program;
  const char* computes;
  const char* files;  // what it reads and writes in the current folder
};

// Every program of the suite, in one place.
constexpr Usage kUsages[] = {
    {"pflow",
     "computes an AC power flow by the Newton-Raphson method in rectangular coordinates, with "
     "voltage-regulated buses, tap transformers and phase shifters",
     "It reads its case from p_flow.sss (writing the built-in example there when the file is missing), "
     "writes power_fl and output.sss at each solution and saves the solved case to p_flow.sss."},
    {"pflowpq",
     "computes an AC power flow by the Newton-Raphson method in polar coordinates, with load buses and "
     "the slack bus only",
     "It reads its case from p_flow.sss (writing the built-in example there when the file is missing), "
     "writes power_fl and output.sss at each solution and saves the solved case to p_flow.sss."},
    {"dcarea", "computes a DC power flow: bus angles from the line reactances and the line flows in MW",
     "It reads its case from dc_area.sss (writing the built-in example there when the file is missing) "
     "and saves it there."},
    {"dcflow",
     "computes a DC power flow on its three-bus example, with a several-record change of the injections",
     "It reads its case from dc_flow.sss (writing the built-in example there when the file is missing) "
     "and saves it there."},
    {"reiloss",
     "computes an AC power flow, reduces the loads to the kept generator buses by an REI equivalent and "
     "gives the loss-coefficient matrix B and the loss total",
     "It reads its case from rei.sss (writing the built-in example there when the file is missing), "
     "writes output.sss at each solution and saves the case with its results to rei.sss."},
    {"zbusfault",
     "computes the bus impedance matrix Zbus of a network with ground elements and mutual couplings, "
     "the 3-phase fault current of every bus, and line-to-line and line-to-ground fault currents",
     "It reads its case from zbus.sss (writing the built-in example there when the file is missing), "
     "reads the zero-sequence matrix from zero.sss for the unbalanced faults and saves the case to "
     "zbus.sss."},
    {"zbusmutual",
     "computes the bus impedance matrix Zbus of a network with ground elements and mutual couplings and "
     "the 3-phase fault current of every bus, showing the columns one by one",
     "It reads its case from zbus.sss (writing the built-in example there when the file is missing) and "
     "saves the case, with a record of the couplings, to zbus.sss."},
    {"snapedit",
     "edits a solved power-flow case as a measurement snapshot and puts multiplicative noise on its "
     "measurements",
     "It reads p_flow.sss as pflow saved it (it has no example), writes the noisy case to modata.sss at "
     "each noise run and saves the snapshot back to p_flow.sss."},
    {"stateest",
     "estimates the bus voltages and angles of a measurement snapshot by weighted least squares, with a "
     "normalized-residual bad-data test",
     "It reads the snapshot from p_flow.sss (writing the built-in example there when the file is "
     "missing), writes busname.dat, pwr_sys.est and yyy at each run and saves the estimate to "
     "stat_est.sss."},
    {"lineest",
     "estimates the bus voltages and angles of a measurement snapshot by weighted least squares from its "
     "flows and injections, every record modelled as a line",
     "It reads the snapshot from p_flow.sss (writing the built-in example there when the file is "
     "missing), writes busname.dat, pwr_sys.est and yyy at each run and saves the estimate to "
     "stat_est.sss."},
    {"lineimp",
     "computes the 0,1,2 series impedance of a single or double-circuit 3-phase line with up to three "
     "shield wires from its conductor positions",
     "It reads its case from l_param.sss (writing the built-in example there when the file is missing) "
     "and saves it there."},
    {"lineadm",
     "computes the 0,1,2 shunt admittance of a single or double-circuit 3-phase line with up to three "
     "shield wires from its conductor positions",
     "It reads its case from l_param.sss (writing the built-in example there when the file is missing) "
     "and saves it there."},
    {"yabc2y012",
     "converts star, delta and neutral admittances in phase quantities to the sequence "
     "admittance matrix Y012",
     "It reads its case from Yabcypn.sss (writing the built-in example there when the file is missing) "
     "and saves it there."},
    {"z012toabc", "converts a sequence impedance matrix Z012 to the phase impedance matrix Zabc",
     "It reads its case from zpnzabc.sss (writing the built-in example there when the file is missing) "
     "and saves it there."},
    {"econ",
     "dispatches generating units economically with B-coefficient transmission losses, by bisection on "
     "the incremental cost",
     "It reads its case from econ.sss (writing the built-in example there when the file is missing) and "
     "saves it there."},
    {"econnewton",
     "dispatches generating units economically with the transmission losses in the power balance, by "
     "Newton iteration on the unit outputs and lambda",
     "It reads its case from econ.sss (writing the built-in example there when the file is missing) and "
     "saves it there."},
    {"unitcommit", "commits four generating units over eight hourly loads by dynamic programming",
     "It reads its case from ucomt.sss (writing the built-in example there when the file is missing) and "
     "appends the schedule to it at each save."},
};

// Breaks the text into lines of at most `columns` characters at its blanks.
std::string wrapped(const std::string& text, std::size_t columns) {
  // `out` collects the finished lines, each with its newline; `line` is the one being filled and
  // has none yet.
  std::string out, line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    // The last word has no blank after it and runs to the end of the text; `start` then becomes
    // size + 1, which ends the loop.
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // The 1 counts the blank before the word. With 6 columns, "aa bbb c" takes "bbb" since 2 + 1 +
    // 3 = 6 still fits, then breaks before "c" since 6 + 1 + 1 = 8, giving "aa bbb" and "c". The
    // test for an empty line lets a word longer than `columns` stand uncut on a line of its own,
    // with no blank line before it.
    if (!line.empty() && line.size() + 1 + word.size() > columns) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  // The last line is still in `line` here and gets its newline now, so even an empty text would
  // give one newline.
  return out + line + "\n";
}

}  // namespace

// The name must match exactly, letter case included and without a folder in front: "pflow" is
// found, "PFLOW" or "./pflow" is not.
std::string usage(std::string_view program) {
  for (const Usage& u : kUsages)
    if (program == u.program)
      return wrapped(std::string(u.program) + " " + u.computes + ", on an 80x25 text screen. " + u.files +
                         " All its files are in the current folder. It takes no arguments: start it "
                         "without any, in the folder of its case. The README: " SUITE_README,
                     79);
  // Returned without wrapping, so an unknown name gives a truly empty string and not a lone
  // newline.
  return {};
}

int answer_arguments(std::string_view program, int argc, const char* const* argv) {
  // With argc of 1, argv[1] is a null pointer, from which a string_view must not be built; the
  // empty literal takes its place.
  const std::string_view first = argc > 1 ? argv[1] : "";
  // Help has to be the sole argument: "--help" followed by anything else makes argc 3 and counts
  // as a mistake.
  const bool help = argc == 2 && (first == "--help" || first == "-h");
  // An unknown program leaves this empty: nothing is written then, but the status is chosen as
  // usual.
  const std::string text = usage(program);
  std::FILE* to = help ? stdout : stderr;
  std::fwrite(text.data(), 1, text.size(), to);
  // Pushes the text out of the stdio buffer before the caller gets the status, however the process
  // ends afterwards.
  std::fflush(to);
  return help ? 0 : 2;
}

}  // namespace plat
