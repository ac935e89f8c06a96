// The numbered case editor of the network programs: the case screen with its menu
// (-2 injections and solution, -1 slack and bases, 0 save and exit, 1..Liin change or
// delete a line, above Liin add a line) and the dialogues behind each choice.
//
// The power-flow programs use it as it stands. The other network programs derive from
// it and change what differs: the texts of the line dialogues (EditorTexts and the two
// prompt hooks), the case screen (header, line row, menu), the bus numbering that runs
// before every redraw, how the slack is tagged in the injection list, and the -1 and -2
// dialogues as a whole.
#pragma once

#include <string>

#include "loadflow/findbusses.h"
#include "loadflow/network_case.h"

namespace loadflow {

// Where the editor hands the dialogue back to its program.
enum class EditorExit {
  Save,   // choice 0: save the case and end
  Solve,  // the injection dialogue (choice -2 or below) is done: solve
};

// Whether a step of a line dialogue is taken.
enum class Question { Asked, Skipped };
// What a line that becomes a transformer makes of its Y: the tap ratio (Ypu = Y), or
// the charging rule of a line (the DC programs, whose solution ignores it).
enum class TransformerY { TapRatio, Charging };
// The end voltages of an added line: Vnominal at both ends, or left as they were.
enum class NewLineEnds { Vnominal, Unset };
// Whether the -1 dialogue traces "S = " with the slack's name when it lists its record.
enum class SlackTrace { Shown, None };
// What the editor does with a typed entry that the case's capacity cannot take: the
// entry is skipped either way; Refused says so on the prompt row and waits for a key.
enum class CapacityRefusal { Silent, Refused };

// The fixed texts and steps of the line dialogues that vary between programs.
struct EditorTexts {
  // changing line n (after the R,X,Y prompt of change_prompt)
  std::string change_names = " Please enter line name, name of from bus, name of to bus, then a return.";
  std::string transformer = "\r\n Is this new line a transformer ?(Y/N):";
  TransformerY transformer_y = TransformerY::TapRatio;
  // deleting a line
  std::string delete_prompt = "\r\nPlease enter the line number to delete.";
  // adding a line: [note] add_prompt, R X Y, [transformer], add_names, names, [new bus]
  std::string add_note = "\r\n[Parallel lines are entered by modifying an existing line.]\r\n";
  std::string add_names = "\r\n Please enter line name, name of from bus, name of to bus, then a return.\r\n";
  Question add_transformer = Question::Asked;
  NewLineEnds add_line_ends = NewLineEnds::Vnominal;
  Question add_new_bus = Question::Asked;
  std::string new_bus_question = "\r\n Do you want to enter a new bus because of line addition?(Y/N): ";
  SlackTrace slack_trace = SlackTrace::Shown;
  CapacityRefusal capacity_refusal = CapacityRefusal::Silent;
};

class CaseEditor {
 public:
  // numbering: the program's bus numbering, run before every redraw after an edit.
  CaseEditor(NetworkCase& c, const Numbering& numbering);
  virtual ~CaseEditor() = default;
  CaseEditor(const CaseEditor&) = delete;
  CaseEditor& operator=(const CaseEditor&) = delete;

  // Draws the case screen of the numbered case, reads choices and carries them out
  // until the user saves (0) or asks for the solution (-2 or below).
  EditorExit run();
  // Carries out a choice read elsewhere (after the result pages), then goes on as run().
  EditorExit dispatch(int choice);

  // Prompt rows are cleared relative to this counter; the result pages of the programs
  // keep counting on it.
  int row = 5;
  int choice = 0;  // the last menu choice

  EditorTexts texts;

  // Before every redraw after an edit, and by the program loop before the case screen.
  virtual void number_buses();

 protected:
  NetworkCase& c;
  const Numbering numbering;
  char key = 0;  // the last key read

  // The case screen.
  virtual void draw_header();
  virtual void draw_line_row(int i);
  virtual void draw_menu();
  void draw_screen();
  // The next menu choice typed at the case screen.
  int read_choice();

  // Choice 1..Liin.
  virtual void change_or_delete(int n);
  virtual std::string change_prompt(int n);
  void change_line(int n);
  // Line n, just answered yes to the transformer question.
  void become_transformer(int n);
  void delete_line();
  // Choice above Liin.
  virtual std::string add_prompt(int n);
  void add_line();
  virtual void new_bus();
  // Choice -1.
  virtual void slack_and_bases();
  // Choice -2 and below: the injection dialogue; the solution follows. The power-flow
  // programs return to the listing after each change until another key than c.
  virtual void injections();
  // The dialogue in one pass: listing, one key (c: change_step and the slack question;
  // d: delete a record and after_delete), listing again, the new-bus question.
  void one_pass_injections();
  // Its listings: pass 1 before the key, pass 2 after the step. The heading of
  // list_injections, then the rows; pass 2 without the heading.
  virtual void one_pass_listing(int pass);
  virtual void change_step() { change_injection(); }
  virtual void after_delete() {}
  // Its steps: "c" (one record's MW and MVAR, then the slack question), "d".
  void change_injection();
  void change_slack_designation();
  void delete_injection();

  // The injection list: heading, then one row per record; slack_trace adds the
  // "S = " trace line when the slack's row is written.
  virtual void list_injections(SlackTrace trace);
  virtual void list_injection_rows(SlackTrace trace);
  // Whether record i is tagged "Slack Bus": the name equals Saveslk exactly.
  virtual bool is_slack_record(int i);
  // "%d" into a position of the injection list; false (nothing read into it) when the
  // number lies outside 1..Ninj.
  bool read_injection_position(int& m);
  void set_slack(int m);
  bool yes();  // reads a key: Y or y

  // Moving whole lines, with their line-end tables (to ends at Liin + i).
  void remove_line(int m);
  void append_line();
  // The buses the case names fit its capacity (a program whose other records name buses
  // of their own counts those too).
  virtual bool buses_fit() const;
  // A program's reason not to store line n as just typed, or empty; asked again when a
  // changed line becomes a transformer. A refused line stays as it was (a new one is
  // dropped) and the reason is shown on the prompt row. Here: R and X that the case file
  // would hold as 0 0 (a jumper) without being 0 0, and a transformer whose tap the line
  // record would write as 0.000 (no admittance).
  virtual std::string line_refusal(int n) const;
  // A typed entry the capacity cannot take (what: "lines", "buses", "injection records"):
  // refused as texts.capacity_refusal says.
  void refuse_beyond(const char* what, int limit);
  // A line refused by line_refusal: the reason on the prompt row, then a key.
  void refuse_line(const std::string& why);
  // A typed injection position outside 1..Ninj: with Refused the prompt row says so.
  void refuse_position(int typed);
  // "%s %s %s" into line n's name and end names, each cut to the case's name length.
  void read_line_names(int n);
  // A typed name cut to `length` characters, as the name field of the record holds it.
  CaseName fit_name(const std::string& typed, int length) const;
  // An edit made the last solution stale.
  void case_changed();
  // A new Sbase or Vnominal: in AC the percent impedances now stand for another
  // network, so the solution is stale.
  virtual void bases_changed() { case_changed(); }
};

}  // namespace loadflow
