// Unit commitment of four units over eight hours by forward dynamic programming.
#pragma once

#include <string>

#include "scheduling/ucommit_data.h"

namespace unitcommit {

enum class Outcome {
  Solved,        // LEVEL, PGEN and CUM hold the schedule
  NoStartLevel,  // cstate is the state of no power level
  NoSchedule,    // no candidate of the last hour can be reached
};

// The stages of the commitment, each with its trace lines; commit() runs them all.
// Every routine expects NGSYS = 4 (see refusal()).
void priority_list(UnitCommitCase& d);
void load_bounds(UnitCommitCase& d);
void power_levels(UnitCommitCase& d);
bool first_stage(UnitCommitCase& d);  // false: cstate is no level's state
void must_run(UnitCommitCase& d);
void forward_stage(UnitCommitCase& d, int s);
bool backtrack(UnitCommitCase& d);  // false: no feasible candidate in the last stage
Outcome commit(UnitCommitCase& d);

// Why a case just read cannot be committed (one line), or "" when it can.
std::string refusal(const UnitCommitCase& d);

// The table of power levels: heading, then one row per level 0..NSTATES with the
// unit bits, MINPWR and MAXPWR. head and row_gap differ between the trace and the file.
std::string level_table(const UnitCommitCase& d, const char* head, const char* row_gap);

}  // namespace unitcommit
