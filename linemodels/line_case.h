// The overhead-line geometry that lineimp and lineadm share: the first record of
// l_param.sss (electrical constants of the phase conductors and shield wires, the
// positions of up to three shields and two circuits), its reading and writing, the
// check that keeps geometry the formulas cannot take out of memory, and the pieces of
// the dialogue both programs run on it.
//
// Positions are in feet: x horizontal in the real part, y height above ground in the
// imaginary part. Position[1][1..3] are the shields S1..S3, Position[2..4][1] the
// phases a, b, c and Position[2..4][2] the second circuit a', b', c'.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/complex.h"
#include "platform/files.h"
#include "platform/table.h"

namespace linemodels {

using plat::Complex;

struct LineCase {
  short dble = 0;  // 1 = two circuits abc and a'b'c' on one tower; the formulas take > 0 as double-hung
  float rc = 0, xa = 0, xpa = 0;   // conductor: ohms/mile, ohms/mile at 1 ft, megohm-miles at 1 ft
  float rs = 0, xas = 0, xps = 0;  // shield wire: the same three
  short nshields = 0;
  plat::Table<plat::Table<Complex, 4>, 4> Position;
  std::string title;
  std::size_t title_field = 29;  // lineimp's field; lineadm holds 19 characters
  plat::Name<6> second_word;     // kept and written back, used for nothing else
  short last_number = 0;         // likewise

  Complex& shield(int k) { return Position[1][k]; }
  const Complex& shield(int k) const { return Position[1][k]; }
  // phase 1..3 = a, b, c of circuit 1 (abc) or circuit 2 (a'b'c')
  Complex& phase(int p, int circuit = 1) { return Position[p + 1][circuit]; }
  const Complex& phase(int p, int circuit = 1) const { return Position[p + 1][circuit]; }

  // A title longer than the field is cut to it.
  void set_title(std::string_view t) { title.assign(t.substr(0, std::min(t.size(), title_field))); }
};

// The last computed 0,1,2 matrix in single precision, row 1 zero sequence, 2 positive,
// 3 negative: lineimp's series impedance (ohms/mile), lineadm's shunt admittance (uS/mile).
struct Sequence012 {
  plat::Table<plat::Table<float, 3>, 3> re, im;
};

enum class Program { Impedance, Admittance };  // lineimp, lineadm

inline constexpr const char* case_file_name = "l_param.sss";

// The built-in examples of the two programs; the constants alone (rc, xa, xpa, rs, xas,
// xps) are lineimp's starting values whether or not the example is written.
void set_example(LineCase& lc, Program p);
void set_example_constants(LineCase& lc);

enum class RecordFormat { ImpedanceFirst, AdmittanceFirst, Save };
void write_line_case(plat::TextFile& f, const LineCase& lc, RecordFormat format);
// The result block both programs append to a save.
void write_result012(plat::TextFile& f, const LineCase& lc, const Sequence012& r, Program p);

// Reads the six lines of the record. nshields outside 0..3 and what check_geometry
// refuses end the reading with a FileFormatError.
void read_line_case(plat::FieldReader& rd, LineCase& lc, Program p);

// Why a geometry cannot enter the formulas: where it sits in the record and a
// one-line reason.
struct GeometryFault {
  int line;           // record line 1..6
  std::string field;  // the field or fields that carry it
  std::string reason;
};
// Checks what the formulas will take the logarithm of or divide by: every wire in use
// above ground, no two wires in use at the same place, each conductor of a double-hung
// line at least a whole foot horizontally from its primed partner, a radius that single
// precision can hold for each kind of wire, and 0..3 shields. The check runs both on
// the values held and on the values a save would write, so that no save can produce a
// file that the next start refuses.
// lineadm, whose formulas form nothing for a negative dble, refuses one as well.
std::optional<GeometryFault> check_geometry(const LineCase& lc, Program p);
// The record as a save writes and the next start reads it back: coordinates to
// hundredths of a foot, constants to four decimals, both held as 32-bit floats.
LineCase as_saved(const LineCase& lc);

// Distances of the formulas, feet, 32-bit: differences rounded to float first.
float distance(Complex p, Complex q);
// A conductor to its own primed partner: |x - x'| truncated to whole feet, heights ignored.
float partner_distance(Complex p, Complex primed);
// The distances both calculations take, feet: between the phases of abc; for a
// double-hung line from a, b, c to a', b', c' (partners in whole feet; zero for a single
// circuit); from each phase to each of the three shields whatever nshields; between the
// shields in use (zero otherwise).
struct WireDistances {
  float ab = 0, ac = 0, bc = 0;
  float aap = 0, abp = 0, acp = 0, bbp = 0, bcp = 0, ccp = 0;
  float S[4][4] = {};  // phase i to shield j, from index 1
  float S12 = 0, S13 = 0, S23 = 0;
};
WireDistances wire_distances(const LineCase& lc);
// Wire radius in feet from the capacitive reactance at 1 ft (megohm-miles, 0.0683 per decade).
float wire_radius(float xp);

// ---- dialogue ------------------------------------------------------------------------------
struct LineDialogue {
  Program program;
  LineCase& lc;
  int item_row;                     // row of the items' prompts: 17 in lineimp, 15 in lineadm
  std::function<void()> calculate;  // calclinez or calcliney
  std::function<void()> draw;       // the whole screen, prompt included
  std::function<void()> configure;  // item 10
  std::function<void(plat::TextFile&)> write_results;  // the blocks after the record
};

// The screen below its heading: the shield line and the conductor positions as
// nshields and dble choose them, then the 0,1,2 output and the prompt (neither when
// dble is other than 0 and 1).
void draw_positions_and_result(const LineCase& l, const Sequence012& R, Program p);

// Start: the case file (its example written when it is found nowhere), read, first
// calculation, blue screen with yellow text.
void start_line_program(LineDialogue& d);
// The numbered items until choice 0, then the save question and the end.
int run_line_dialogue(LineDialogue& d);

// Offers a changed copy of the case: stored when check_geometry takes it; otherwise
// nothing changes, a one-line reason goes on the given row (cleared first; row 0: the
// row below the cursor, cleared again after the key so that the dialogue goes on there)
// and a key is awaited. Returns whether it was stored.
bool offer(LineCase& lc, const LineCase& changed, Program p, int row = 0);

// The second circuit is the first one's mirror image about the tower's centre line, and
// the shields are numbered across the tower, so phase i of a'b'c' sees shield j as phase
// i of abc sees shield n+1-j: column j of ZBS is column n+1-j of ZAS.
template <typename M>
void mirror_shield_columns(const M& ZAS, M& ZBS, int nshields) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= nshields; ++j) ZBS(i, j) = ZAS(i, nshields + 1 - j);
}

// The answers "%d" to the double-hung and the shield-count prompts, offered as above.
void enter_dble(LineCase& lc, Program p);
void enter_nshields(LineCase& lc, Program p);

// Y or y.
bool yes_key();

}  // namespace linemodels
