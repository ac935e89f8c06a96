/*
 * Adapts the general case editor to the bus impedance programs: its own wording, bus numbering,
 * screen layout and refusal rules. The base class calls these overrides while the user edits, and
 * they work on the same ZbusCase that the base was given, held here as z. Typed data is checked
 * before it is kept, because the case is saved at the end and must be readable again. The dialogue
 * for bus-to-ground elements is handed on to the page code.
 */
#include "reduction/zbus_editor.h"

#include "platform/console.h"
#include "platform/text.h"
#include "reduction/findbusses_zbus.h"
#include "reduction/zbus_case_file.h"
#include "reduction/zbus_pages.h"

namespace reduction {

namespace {

// Sets only the texts and choices that differ here; the other members keep the defaults of
// EditorTexts. For an added line, the transformer and new-bus questions are both skipped.
loadflow::EditorTexts zbus_texts() {
  loadflow::EditorTexts t;
  t.change_names = " Please enter line name, name of from bus, name of to bus, then a return. ";
  t.transformer = "\r\n Is this new line a transformer ? (y/n):";
  t.delete_prompt =
      "\r\nRemember not to isolate a bus by deleting lines.\r\nPlease re-enter the line number to delete. ";
  t.add_note = "";
  t.add_names = " Please enter line name, name of from bus, name of to bus, then a return. ";
  t.add_transformer = loadflow::Question::Skipped;
  t.add_line_ends = loadflow::NewLineEnds::Unset;
  t.add_new_bus = loadflow::Question::Skipped;
  t.capacity_refusal = loadflow::CapacityRefusal::Refused;
  return t;
}

}  // namespace

// The numbering argument is unused: number_buses is this program's own.
ZbusEditor::ZbusEditor(ZbusCase& c) : CaseEditor(c, loadflow::kPflowpqNumbering), z(c) {
  // Assigned in the body because texts belongs to the base class and cannot stand in this
  // constructor's initializer list.
  texts = zbus_texts();
}

void ZbusEditor::number_buses() {
  findbusses(z);
}

// The limit is 9, set through cap by the ZbusCase constructor: nine buses fit, a tenth does not.
bool ZbusEditor::buses_fit() const {
  return count_buses(z) <= z.cap.buses;
}

// Applies the reader's own test first, since a line whose R and X are written as 0 would end the
// program at the next reading. The general checks follow.
std::string ZbusEditor::line_refusal(int n) const {
  if (line_without_impedance(z.R100[n], z.X100[n]))
    return "R = X = 0 gives the line no admittance: it is not stored.";
  return CaseEditor::line_refusal(n);
}

void ZbusEditor::draw_header() {
  plat::cprintf(
      "\r\n   Bus Impedance Matrix Formulation and Short Circuit Calculations        \r\n"
      " -----------------------------------------------------------------------------\r\n"
      " Input has %2d Bus-to-Bus and %2d Bus-to-ground elements    Sbase = %5.0f MVA \r\n"
      " No.     Name         R        X     Y/2 (x100 p.u.)  frombus   to bus             \r\n",
      z.Liin, z.Nshunt, z.Sbase / 1000000.0);
}

void ZbusEditor::draw_line_row(int i) {
  // For LINTYPE 1, Y100 is the total charging and the column shows half: 5 appears as 2.5. For a
  // transformer it is the tap alpha, shown whole.
  const float shown_y = z.LINTYPE[i] == 1 ? z.Y100[i] / 2 : z.Y100[i];
  plat::cprintf(" (#%2d)      %s  %5.2f   %5.2f   %5.3f              %s     %s\r\n", i, z.Linename[i].c_str(),
                z.R100[i], z.X100[i], shown_y, z.frombus[i].c_str(), z.tobus[i].c_str());
}

void ZbusEditor::draw_menu() {
  plat::cputs("\r\n -----------------------------------------------------------------------------");
  plat::cputs("\r\nEnter: -2 to get Zbus or insert bus to ground impedance (say a generator).");
  plat::cprintf(
      "\r\nEnter: -1 for new Sbase, 0 for EXIT, <=%2d for chng/del, >%2d to add new line : ", z.Liin, z.Liin);
}

std::string ZbusEditor::change_prompt(int n) {
  return plat::format("\r\n For line #%2d enter R,X,Y or R,X,alpha for transf in 100 per unit: ", n);
}

std::string ZbusEditor::add_prompt(int n) {
  return plat::format(" Please R X Y parameters new line #%2d in 100 p.u., then return. ", n);
}

// Sbase is held in VA and typed in MW, so 100 is stored as 1e8; Vnominal stays in kV. Both inputs
// start from the present values.
void ZbusEditor::slack_and_bases() {
  plat::cprintf("\r\n Sbase =%10.0f MW, Vbase = %7.0fkV\n", z.Sbase / 1000000.0, z.Vnominal);
  plat::cputs("\r\n Do you want to change either base quantity? (y/n):");
  if (!yes()) return;
  plat::cputs("\r\n Input new Sbase (MW) and Vbase (kV): ");
  float mw = z.Sbase / 1000000.0f, kv = z.Vnominal;
  plat::scan("%f", mw);
  plat::scan("%f", kv);
  // A base the case file could not hold back, or a fault current could not be found on,
  // is not taken.
  if (const std::string why = loadflow::typed_bases_refusal(mw * 1e6, kv); !why.empty()) {
    refuse_line(why + " The bases are not stored.");
    return;
  }
  // The two bases are stored together, after the check has passed for the pair, so a refusal
  // leaves both old values in place.
  z.Sbase = mw * 1000000.0f;
  z.Vnominal = kv;
}

void ZbusEditor::injections() {
  shunt_dialogue(z);
}

}  // namespace reduction
