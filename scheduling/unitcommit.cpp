// unitcommit: commits four generating units over eight hourly loads of ucomt.sss by
// dynamic programming, shows the schedule and appends it to the case file on request.
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "scheduling/ucommit_case.h"
#include "scheduling/ucommit_dp.h"

namespace unitcommit {

namespace {

const std::string RULE68(68, '-');
const std::string RULE69(69, '-');

// The schedule from its first rule to the last cumulative cost (no line end after it).
// The three copies differ in the level heading, the total heading and the line end.
std::string solution_body(const UnitCommitCase& d, const char* level_head, const char* total,
                          const char* eol) {
  std::string t = RULE68 + eol;
  t += level_head;
  for (int h = 1; h <= NHOURS; ++h) t += plat::format("%2d      ", d.LEVEL[h]);
  t += eol;
  t += RULE68 + eol;
  t += "HOUR       ";
  for (int h = 1; h <= NHOURS; ++h) t += plat::format("%2d      ", h);
  t += eol;
  t += RULE69 + eol;
  for (int u = 1; u <= d.NGSYS; ++u) {
    t += plat::format("UNIT  %2d", u);
    for (int h = 1; h <= NHOURS; ++h) t += plat::format("%5.0f   ", d.PGEN[u][h]);
    t += eol;
  }
  t += RULE69 + eol;
  t += total;
  t += eol;
  // The TOTAL row shows the hourly loads.
  t += "(MW)  ";
  for (int h = 1; h <= NHOURS; ++h) t += plat::format("%8.0f", d.ldsr[h]);
  t += eol;
  t += "LOAD";
  t += eol;
  t += RULE69 + eol;
  t += "CUM $K";
  for (int h = 1; h <= NHOURS; ++h) t += plat::format("%8.3f", d.CUM[h] / 1000.0f);
  return t;
}

void print_solution(const UnitCommitCase& d) {
  plat::tputs("        ******************SOLUTION**************     \n");
  plat::tputs(solution_body(d, "STATE      ", " TOTAL", "\n") + "\n");
}

// The schedule on the blue screen; returns the answer to the save question.
int show_solution(const UnitCommitCase& d) {
  plat::window(7, 7, 150, 40);  // too large for the screen: the console keeps the whole screen
  plat::textbackground(plat::BLUE);
  plat::textcolor(plat::YELLOW);
  plat::clrscr();
  plat::cputs("\r\n  ****************** UNIT COMMITMENT SOLUTION **************    \r\n");
  plat::cputs(solution_body(d, "PWR LVL    ", "TOTAL", "\r\n") + "\r\n");
  static constexpr const char* prompt = "\r\n Enter 0 to exit, enter 2 to save results in ucomt.sss : ";
  plat::cputs(prompt);
  return plat::menu_choice([] { plat::cputs(prompt); });
}

[[noreturn]] void unable_to_write() {
  plat::fatal_console("Unable to write the ucomt.sss file.\r\nHit any key to clear this message.");
}

// Appends the schedule and the level table; the file is the old text and the new
// lines, or the old text alone when a write fails.
void append_solution(const UnitCommitCase& d) {
  plat::TextFile f;
  if (!f.open(CASE_FILE, plat::TextFile::Append)) unable_to_write();
  f.puts("\n\n        ********* UNIT COMMITMENT SOLUTION **************     \n");
  f.puts(solution_body(d, "PWR LVL    ", " TOTAL", "\n"));
  f.puts("\n\n\n");
  f.puts(level_table(d, "PWR LVL   ", "    "));
  if (!f.close()) unable_to_write();
}

void create_base_case() {
  UnitCommitCase base;
  set_base_case(base);
  plat::clrscr();
  plat::cputs(
      "Unable to find a ucomt.sss file.\r\nHit any key to solve the base case and create ucomt.sss for "
      "you to edit.");
  plat::getch();
  plat::TextFile f;
  if (!f.open(CASE_FILE, plat::TextFile::Replace)) plat::unable_to_create(CASE_FILE);
  write_case(f, base);
  if (!f.close()) plat::unable_to_create(CASE_FILE);
}

}  // namespace

}  // namespace unitcommit

int unitcommit_main() {
  using namespace unitcommit;
  plat::normal_cursor();
  plat::clrscr();
  plat::check_case_path(CASE_FILE);
  if (!plat::found_here_or_on_path(CASE_FILE)) {
    plat::tputs("Cannot find old file.\n");
    create_base_case();
  }
  // A file found only along PATH is not in the current directory and cannot be read.
  std::optional<std::string> text = plat::read_text(CASE_FILE);
  if (!text) plat::refuse("Cannot open input file.\n");

  UnitCommitCase d = read_case(*text);
  if (std::string why = refusal(d); !why.empty()) plat::refuse(why);

  switch (commit(d)) {
    case Outcome::NoStartLevel:
      plat::refuse(plat::format(
          "ucomt.sss: cstate %d is the state of no power level: the commitment has no start.\n", d.cstate));
    case Outcome::NoSchedule:
      plat::refuse("No feasible schedule: no level of hour 8 can be reached from the initial state.\n");
    case Outcome::Solved:
      break;
  }

  print_solution(d);
  if (show_solution(d) == 2) append_solution(d);
  return 0;
}
