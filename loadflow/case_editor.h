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

#include "loadflow/network_case.h"

namespace loadflow {

// Where the editor hands the dialogue back to its program.
enum class EditorExit {
  Save,   // choice 0: save the case and end
  Solve,  // the injection dialogue (choice -2 or below) is done: solve
};

// The fixed texts and steps of the line dialogues that vary between programs.
struct EditorTexts {
  // changing line n (after the R,X,Y prompt of change_prompt)
  std::string change_names = " Please enter line name, name of from bus, name of to bus, then a return.";
  std::string transformer = "\r\n Is this new line a transformer ?(Y/N):";
  bool transformer_takes_alpha = true;  // a transformer's Ypu becomes its tap ratio
  // deleting a line
  std::string delete_prompt = "\r\nPlease enter the line number to delete.";
  // adding a line: [note] add_prompt, R X Y, [transformer], add_names, names, [new bus]
  std::string add_note = "\r\n[Parallel lines are entered by modifying an existing line.]\r\n";
  std::string add_names = "\r\n Please enter line name, name of from bus, name of to bus, then a return.\r\n";
  bool add_asks_transformer = true;
  bool add_sets_end_voltages = true;  // Vfrom = Vto = Vnominal
  bool add_asks_new_bus = true;
  std::string new_bus_question = "\r\n Do you want to enter a new bus because of line addition?(Y/N): ";
  // the -1 dialogue traces "S = " with the slack's name when it lists the slack's record
  bool slack_trace = true;
};

class CaseEditor {
 public:
  // markers: the case carries regulated-bus markers (pflow's bus numbering).
  CaseEditor(NetworkCase& c, bool markers);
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
  int choice = 0;  // the last menu choice; a number that does not parse keeps it

  EditorTexts texts;

 protected:
  NetworkCase& c;
  const bool markers;
  char key = 0;  // the last key read

  // Before every redraw after an edit.
  virtual void number_buses();

  // The case screen.
  virtual void draw_header();
  virtual void draw_line_row(int i);
  virtual void draw_menu();
  void draw_screen();

  // Choice 1..Liin.
  virtual void change_or_delete(int n);
  virtual std::string change_prompt(int n);
  void change_line(int n);
  void delete_line();
  // Choice above Liin.
  virtual std::string add_prompt(int n);
  void add_line();
  virtual void new_bus();
  // Choice -1.
  virtual void slack_and_bases();
  // Choice -2 and below: the injection dialogue; the solution follows.
  virtual void injections();
  // Its steps: "c" (one record's MW and MVAR, then the slack question), "d".
  void change_injection();
  void change_slack_designation();
  void delete_injection();

  // The injection list: heading, then one row per record; slack_trace adds the
  // "S = " trace line when the slack's row is written.
  virtual void list_injections(bool slack_trace);
  virtual void list_injection_rows(bool slack_trace);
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
  // The case names at most kMaxBuses buses.
  bool buses_fit() const;
  // An edit made the last solution stale.
  void case_changed();
  // A new Sbase or Vnominal: in AC the percent impedances now stand for another
  // network, so the solution is stale.
  virtual void bases_changed() { case_changed(); }
};

}  // namespace loadflow
