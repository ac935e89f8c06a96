/*
 * Drives the interactive case editor with scripted keystrokes and checks what it printed, what the
 * screen shows and how the case arrays changed. Each test starts from the example network, saved
 * and read back as text, then hands the case and a script to the editor. The case is edited in
 * place, so later sessions on the same object continue from the earlier result. A script must
 * answer exactly the questions the editor asks, because a question too many or too few shifts all
 * the keys after it.
 */
#include "loadflow/case_editor.h"

#include <gtest/gtest.h>

#include <memory>

#include "loadflow/case_file.h"
#include "loadflow/example_network.h"
#include "loadflow/findbusses.h"
#include "platform/console.h"
#include "tests/harness/session.h"

using loadflow::EditorExit;
using loadflow::NetworkCase;

namespace {

// The example as pflow holds it after start-up: read back from its file and numbered.
std::unique_ptr<NetworkCase> example_case() {
  auto c = std::make_unique<NetworkCase>();
  std::string text;
  {
    harness::TempDir dir;
    plat::TextFile f;
    EXPECT_TRUE(f.open("p_flow.sss", plat::TextFile::Replace));
    loadflow::write_example_network(*c, f);
    // Closed before the read below, so that buffered output has reached the file.
    EXPECT_TRUE(f.close());
    text = harness::read_text("p_flow.sss");
  }
  // A fresh object, so that nothing set while writing can hide a value that the file fails to
  // carry.
  c = std::make_unique<NetworkCase>();
  // Keeps the output of reading and numbering apart from the editor's, which edit() captures in a
  // scope of its own.
  plat::CaptureScope cap;
  loadflow::readcase(*c, text, {});
  loadflow::findbusses(*c, loadflow::kPflowNumbering);
  return c;
}

struct Edited {
  EditorExit exit;
  std::string console, trace;
  plat::Screen screen;
};

// Menu choices and values are lines, while letters answering a question are single keys without a
// return. So "3\nc0.2 1.5 1.05\nTR3 mar138 TB138\ny0\n" reads as choice 3, key c, a line of
// values, a line of names, key y, choice 0.
Edited edit(NetworkCase& c, const std::string& script) {
  plat::CaptureScope cap(script);
  loadflow::CaseEditor ed(c, loadflow::kPflowNumbering);
  EditorExit e = ed.run();
  return {e, cap.console(), cap.trace(), cap.screen()};
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TEST(CaseEditor, ExampleScreenColoursRowsAndMenu) {
  auto c = example_case();
  Edited r = edit(*c, "0\n");
  EXPECT_EQ(r.exit, EditorExit::Save);
  EXPECT_EQ(r.screen.row(2), "                        Power Flow Program");
  EXPECT_EQ(r.screen.row(4), " Solution to converge to .0001 for real, reactive mismatch,   Nslk= 5");
  // The 86-character heading runs onto the next row.
  EXPECT_EQ(r.screen.row(5), " Line Name             R       X      Y/2  (100*p.u.)    frombus   to bus");
  EXPECT_EQ(r.screen.row(6), "");
  EXPECT_EQ(r.screen.row(7).substr(0, 22), " TL13835B    (# 1)    ");
  EXPECT_EQ(r.screen.row(9), " TL13830    (# 3)      0.174   1.270   3.560            MAR138     TB138");
  EXPECT_EQ(r.screen.row(17), "         0 for EXIT,   <= 7 to chng/delete a line,    > 7 to add line :");
  EXPECT_EQ(r.screen.at(2, 9).fg, plat::YELLOW);
  EXPECT_EQ(r.screen.at(2, 9).bg, plat::BLUE);
}

TEST(CaseEditor, DeletingLineTwoMovesTheLaterLinesWithTheirEnds) {
  auto c = example_case();
  // The number typed after d selects the line to delete. The first 2 only has to be a menu choice
  // within the existing lines.
  Edited r = edit(*c, "2\nd2\n0\n");
  EXPECT_TRUE(has(
      r.console,
      "\n Do you want to change or delete line? enter c or d : \nPlease enter the line number to delete."));
  EXPECT_EQ(c->Liin, 6);
  EXPECT_EQ(c->Linename[2].str(), "TL13830");
  EXPECT_FLOAT_EQ(c->R100[2], 0.174f);
  EXPECT_EQ(c->Linename[6].str(), "TL13831");
  // The line ends follow their lines, so the slack keeps its 142.7 kV.
  EXPECT_FLOAT_EQ(c->Vfrom[2], 142.7f);
  EXPECT_FLOAT_EQ(c->VPUF[6 + 2], 140.7f / 138.0f);
  EXPECT_FLOAT_EQ(c->PoutMW[2], -27.35f);
  EXPECT_FLOAT_EQ(c->V_REF, 142.7f / 138.0f);
  EXPECT_EQ(r.screen.row(12), " TL13831    (# 6)      0.460   3.350   1.128            TA138     MAR138");
}

TEST(CaseEditor, DeletePositions) {
  struct Case {
    const char* script;
    int liin;
    const char* last;
  };
  const Case cases[] = {
      {"3\nd9\n0\n", 6, "TL13835A"},  // above Liin: the last line goes
      {"3\nd0\n0\n", 7, "TL13831"},   // below 1: nothing happens
      {"3\nd-4\n0\n", 7, "TL13831"},
      {"3\nc1 2 3\nL3 MAR138 TB138\nd0\n", 7, "TL13831"},  // d at the transformer question
      {"3\nx0\n", 7, "TL13831"},                           // any other key
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    auto c = example_case();
    edit(*c, k.script);
    EXPECT_EQ(c->Liin, k.liin);
    // The count alone would not tell which line went. With 6 lines left, TL13835A in last place
    // means the tail was dropped, whereas deleting an earlier line leaves TL13831 there.
    EXPECT_EQ(c->Linename[c->Liin].str(), k.last);
  }
}

TEST(CaseEditor, ChangingALineAndMakingItATransformer) {
  auto c = example_case();
  Edited r = edit(*c, "3\nc0.2 1.5 1.05\nTR3 mar138 TB138\ny0\n");
  EXPECT_TRUE(has(r.console,
                  "\n For line # 3 enter R,X,Y in 100*p.u. or R,X,alpha for transf: "
                  " Please enter line name, name of from bus, name of to bus, then a return."
                  "\n Is this new line a transformer ?(Y/N):"));
  EXPECT_EQ(c->Linename[3].str(), "TR3");
  EXPECT_EQ(c->LINTYPE[3], 2);
  // For a transformer the third value is a ratio and is stored as typed, while R is still divided
  // by 100: 0.2 becomes 0.002.
  EXPECT_FLOAT_EQ(c->Ypu[3], 1.05f);
  EXPECT_FLOAT_EQ(c->Rpu[3], 0.002f);
  EXPECT_EQ(c->Trin, 1);
  // Names are matched without regard to case, so no seventh bus appears, yet the row below keeps
  // the spelling typed.
  EXPECT_EQ(c->NBUSES, 6);  // mar138 is MAR138
  EXPECT_EQ(r.screen.row(9), " TR3    (# 3)      0.200   1.500   1.050            mar138     TB138");
}

TEST(CaseEditor, LineValuesTheFileWouldHoldAsAJumperAreRefused) {
  // R and X are saved with "%6.3f": below 0.0005 both would be read back as 0 0, a
  // jumper that merges the two buses. Only 0 0 itself is taken as one.
  const char* kRefusal = " R, X below .0005 save as a jumper: type 0 0. Hit any key to return to the case.";
  // The magnitude counts, so -0.0004 is refused too, and one of R and X reaching .0005 is enough
  // to be stored.
  const struct {
    const char* typed;
    bool stored;
  } cases[] = {{"0.0004 0.0004 1", false}, {"0 0.0004 1", false}, {"-0.0004 0 1", false}, {"0 0 0", true},
               {"0.0006 0 1", true},       {"0 0.0005 1", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    auto changed = example_case();
    // A stored line goes on to the transformer question, answered n. A refused one skips it and
    // waits for any key, here k.
    Edited r = edit(*changed,
                    std::string("3\nc") + k.typed + "\nTR3 MAR138 TB138\n" + (k.stored ? "n" : "k") + "0\n");
    EXPECT_EQ(has(r.console, kRefusal), !k.stored);
    EXPECT_EQ(changed->Linename[3].str(), k.stored ? "TR3" : "TL13830");
    // An added line is dropped.
    auto added = example_case();
    // Adding asks the transformer question before the names, so the n before L8 answers that, and
    // the last n declines a new injection bus.
    r = edit(*added, std::string("8\n") + k.typed + "\nnL8 TA138 LNLTAP\n" + (k.stored ? "n" : "k") + "0\n");
    EXPECT_EQ(has(r.console, kRefusal), !k.stored);
    EXPECT_EQ(added->Liin, k.stored ? 8 : 7);
  }
  // The reason stands on the row after the names, waiting for its key.
  auto c = example_case();
  // The script stops short of the key. The scope is opened here rather than through edit(), whose
  // result would be lost to the exception.
  plat::CaptureScope cap("3\nc0.0001 0.0001 1\nTR3 MAR138 TB138\n");
  loadflow::CaseEditor ed(*c, loadflow::kPflowNumbering);
  EXPECT_THROW(ed.run(), plat::EndOfInput);
  const plat::Screen& screen = cap.screen();
  int row = 0;
  for (int y = 1; y <= plat::Screen::rows; ++y)
    if (has(screen.row(y), kRefusal)) row = y;
  ASSERT_GT(row, 1) << screen.text();
  EXPECT_TRUE(has(screen.row(row - 1), "then a return.")) << screen.text();
}

TEST(CaseEditor, AddingALineWithChoiceEightOrFifteenMakesLineEight) {
  // A choice above Liin means "add", whatever its size; the new line gets number Liin + 1 = 8.
  for (const char* choice : {"8", "15"}) {
    SCOPED_TRACE(choice);
    auto c = example_case();
    Edited r = edit(*c, std::string(choice) + "\n1 2 3\nnL8 TA138 NEWBUS\nyNEWBUS\n5\n6\n0\n");
    EXPECT_TRUE(has(r.console,
                    "\n[Parallel lines are entered by modifying an existing line.]\n"
                    " Please enter R X Y parameters of new line # 8 in 100p.u., then a return.\n"
                    "\n Is this new line a transformer ?(Y/N):"
                    "\n Please enter line name, name of from bus, name of to bus, then a return.\n"
                    "\n Do you want to enter a new bus because of line addition?(Y/N): "
                    "\nPlease enter the new bus name:"
                    "\n Please enter real and imaginary parts in p.u. of the shunt impedance: \n"));
    EXPECT_TRUE(has(r.trace, "Bus name =     NEWBUS\n"));
    EXPECT_EQ(c->Liin, 8);
    EXPECT_EQ(c->Linename[8].str(), "L8");
    // The typed Y of 3 is in 100 p.u. and is stored as half: 3 / 100 / 2 = 0.015.
    EXPECT_FLOAT_EQ(c->Ypu[8], 0.015f);
    EXPECT_EQ(c->LINTYPE[8], 1);
    EXPECT_FLOAT_EQ(c->Vfrom[8], 138.0f);
    EXPECT_FLOAT_EQ(c->Vto[8], 138.0f);
    // NEWBUS counts as a bus because the line names it; the injection record below comes from
    // answering y.
    EXPECT_EQ(c->NBUSES, 7);
    EXPECT_EQ(c->Ninj, 7);
    EXPECT_EQ(c->INJNAME[7].str(), "NEWBUS");
    EXPECT_FLOAT_EQ(c->PINJ[7], 5.0f);
    EXPECT_FLOAT_EQ(c->QINJ[7], 6.0f);
    // The to ends of the old lines moved with Liin.
    EXPECT_FLOAT_EQ(c->VPUF[8 + 3], 140.7f / 138.0f);
    EXPECT_TRUE(has(r.console, "<= 8 to chng/delete a line,    > 8 to add line : "));
  }
}

TEST(CaseEditor, CapacitiesSkipTheAction) {
  // 20 lines: an added line is skipped without a prompt.
  auto c = example_case();
  std::string script;
  // The first added line brings two new buses and the other twelve one each, so 6 + 2 + 12 = 20
  // fills lines and buses together.
  for (int i = 8; i <= 20; ++i) script += plat::format("30\n0 1 0\nnL%d B%d B%d\nn", i, i, i + 1);
  Edited r = edit(*c, script + "30\n0\n");
  EXPECT_EQ(c->Liin, 20);
  EXPECT_EQ(c->NBUSES, 20);
  // Looks only at the text from the last menu on, since earlier additions did print the prompt.
  EXPECT_FALSE(has(r.console.substr(r.console.rfind("<=20")), "Parallel"));
  // A name that would be a 21st bus leaves the line as it was.
  edit(*c, "20\nc1 1 1\nL20 B98 B99\n0\n");  // no transformer question follows
  EXPECT_EQ(c->tobus[20].str(), "B21");
  // Still 0 and not 0.01 or 1: the typed values are dropped along with the refused names.
  EXPECT_FLOAT_EQ(c->R100[20], 0.0f);

  // 20 injection records: no new one.
  auto d = example_case();
  d->Ninj = 20;
  for (int k = 7; k <= 20; ++k) d->INJNAME[k] = plat::format("X%d", k);
  // With the records full, y brings no name prompt, so the 0 is already the next menu choice. The
  // line itself is still added.
  edit(*d, "8\n1 1 1\nnL8 TA138 NEWBUS\ny0\n");
  EXPECT_EQ(d->Ninj, 20);
  EXPECT_EQ(d->Liin, 8);
}

TEST(CaseEditor, SlackAndBases) {
  auto c = example_case();
  Edited r = edit(*c, "-1\nnn0\n");
  EXPECT_TRUE(has(r.console,
                  "\n The  6 busses with injections specified (MW, MVAR) are:\n"
                  "\n 1     LNLTAP  0.0000  0.0000          \n"));
  EXPECT_TRUE(has(r.console, "\n 5     MAR138 -7.6000  5.7000       Slack Bus\n"));
  EXPECT_TRUE(has(r.console, "\n Sbase =       100 MW, Vconv =     138kV\n"));
  EXPECT_TRUE(has(r.trace, "S =     MAR138\n"));
  EXPECT_EQ(c->Nslk, 5);
  EXPECT_EQ(r.screen.row(4), " Solution to converge to .0001 for real, reactive mismatch,   Nslk= 5");

  // The second -1 changes nothing; it lists the case again so that the new bases show. Sbase is
  // held in VA and BSMW in MW, hence 2e8 beside 200.
  r = edit(*c, "-1\nny200 138\n-1\nnn0\n");
  EXPECT_FLOAT_EQ(c->Sbase, 2e8f);
  EXPECT_FLOAT_EQ(c->BSMW, 200.0f);
  EXPECT_TRUE(has(r.console, "\n Sbase =       200 MW, Vconv =     138kV\n"));

  // A slack chosen by position takes that record's name; a position outside the list
  // changes nothing.
  r = edit(*c, "-1\ny6\nn-1\ny0\nn-1\ny7\nn0\n");
  EXPECT_EQ(c->Saveslk.str(), "TA138");
  EXPECT_EQ(c->Nslk, 6);  // TA138 is bus 6
  EXPECT_FLOAT_EQ(c->V_REF, 141.7f / 138.0f);
}

TEST(CaseEditor, InjectionDialogue) {
  auto c = example_case();
  // After each c the slack question follows and the list returns. Capital C works as c, record 9
  // is outside the list and changes nothing, and the final n ends the dialogue with Solve.
  Edited r = edit(*c, "-2\nc1 5 6\nnc2 7 8\nyx\nC9 1 1\nnn");
  EXPECT_EQ(r.exit, EditorExit::Solve);
  EXPECT_FLOAT_EQ(c->PINJ[1], 5.0f);
  EXPECT_FLOAT_EQ(c->QINJ[1], 6.0f);
  EXPECT_FLOAT_EQ(c->PINJ[2], 7.0f);
  EXPECT_EQ(c->Nslk, 5);  // "x" is no slack number
  EXPECT_EQ(c->Saveslk.str(), "MAR138");
  EXPECT_EQ(c->Ninj, 6);
  // Four listings with the prompt, then the list once more without it.
  std::size_t n = 0;
  for (std::size_t p = 0; (p = r.console.find("busses with injections", p)) != std::string::npos; ++p) ++n;
  EXPECT_EQ(n, 5u);
  EXPECT_TRUE(has(r.console,
                  "\n Please enter bus number (space) MW (space) MVAR then return."
                  "\n Do you want to change the slack bus designation ?(Y/N):"
                  "\n Enter the new slack bus number : "));

  struct Case {
    const char* script;
    int ninj;
    const char* second;
  };
  // Deleting record 2 moves TB138 up into its place. Positions 0 and 7 are outside the six
  // records, and unlike c, a d or another key ends the dialogue without further questions.
  const Case deletes[] = {
      {"-2\nd2\n", 5, "TB138"}, {"-2\nd0\n", 6, "LNL138"}, {"-2\nd7\n", 6, "LNL138"}, {"-2\na", 6, "LNL138"}};
  for (const Case& k : deletes) {
    SCOPED_TRACE(k.script);
    auto d = example_case();
    EXPECT_EQ(edit(*d, k.script).exit, EditorExit::Solve);
    EXPECT_EQ(d->Ninj, k.ninj);
    EXPECT_EQ(d->INJNAME[2].str(), k.second);
  }
}
