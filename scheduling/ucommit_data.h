// The unit-commitment case of ucomt.sss and everything the dynamic programming leaves:
// the priority list, the power levels, the stage tables and the eight-hour schedule.
#pragma once

#include <array>

#include "platform/table.h"

namespace unitcommit {

inline constexpr int MAXUNITS = 9;    // per-unit tables hold 10 entries, used from 1
inline constexpr int NHOURS = 8;      // hourly loads of the day's schedule
inline constexpr int NSTAGES = 9;     // stage 1 is the condition before hour 1
inline constexpr int MAXLEVELS = 15;  // levels 0..15 of four units
inline constexpr int MAXCAND = 16;    // candidate slots per stage (15 used)
inline constexpr int COMMITTED_UNITS = 4;

// StateBits[n][c]: binary digit of n with weight 2^(4-c) in column c = 1..4, so unit 1
// is the most significant bit; column 0 is always 0.
inline constexpr std::array<std::array<short, 5>, 16> StateBits = [] {
  std::array<std::array<short, 5>, 16> t{};
  for (int n = 0; n < 16; ++n)
    for (int c = 1; c <= 4; ++c) t[n][c] = static_cast<short>((n >> (4 - c)) & 1);
  return t;
}();

inline bool unit_on(int state, int u) {
  return StateBits.at(state).at(u) == 1;
}

// A power level: an on/off state of the units with the sums of their minimum and
// maximum outputs (MW).
struct PowerLevel {
  int state = 0;
  float minpwr = 0.0f;
  float maxpwr = 0.0f;
};

struct UnitCommitCase {
  // ---- the case ------------------------------------------------------------------
  int NGSYS = 0;
  float power = 0.0f;                         // second field of row 1, MW: carried through the file, not used
  plat::Table<float, MAXUNITS> Phigh, Plow;   // MW
  plat::Table<float, MAXUNITS> Ofset;         // $/h
  plat::Table<float, MAXUNITS> Uincr;         // $/MWh
  plat::Table<float, MAXUNITS> Quadt;         // carried, the loading is linear
  plat::Table<int, MAXUNITS> minup, mindn;    // hours
  plat::Table<int, MAXUNITS> tcold;           // hours off after which a start is cold
  plat::Table<float, MAXUNITS> hstrt, cstrt;  // $
  plat::Table<plat::Table<float, MAXUNITS>, MAXUNITS> Bmatrix;  // 1/MW, carried
  plat::Table<int, MAXUNITS> mustr;                             // 1: on in every hour
  plat::Table<int, MAXUNITS> inithr;                            // +n on for n hours, -n off for n hours
  int cstate = 0;                                               // bit pattern of the units on before hour 1
  plat::Table<float, NHOURS> ldsr;                              // MW

  // ---- priority list and power levels ----------------------------------------------
  int NSTATES = 0;
  plat::Table<int, MAXUNITS> NCOST;              // units by increasing Uincr (0: none)
  plat::Table<float, MAXLEVELS> MINPWR, MAXPWR;  // per state, MW
  plat::Table<int, MAXLEVELS> ORDER;             // states from high to low MINPWR
  plat::Table<PowerLevel, MAXLEVELS> REORD;      // levels 0..NSTATES
  float PLOWR = 0.0f, PUPPR = 0.0f;
  int NLOWR = 0, NUPPR = 0;
  int ISTATE = 0;
  plat::Table<int, MAXLEVELS> ILLEGAL;

  // ---- stage tables, s = 1..9 -------------------------------------------------------
  plat::Table<int, NSTAGES> NLEGAL;
  plat::Table<plat::Table<int, MAXCAND>, NSTAGES> LEGAL, PATH;
  plat::Table<plat::Table<float, MAXCAND>, NSTAGES> F;  // $
  // A candidate reached through a feasible predecessor: only these may precede the
  // next stage's candidates (the start level 0, all off, is a real predecessor).
  plat::Table<plat::Table<bool, MAXCAND>, NSTAGES> REACHED;
  plat::Table<plat::Table<int, MAXCAND>, MAXUNITS> KMCHG;  // [u][k]

  // ---- the schedule, h = 1..8 ---------------------------------------------------------
  plat::Table<int, NHOURS> LEVEL;
  plat::Table<plat::Table<float, NHOURS>, MAXUNITS> PGEN;  // [u][h], MW
  plat::Table<float, NHOURS> CUM;                          // $
};

}  // namespace unitcommit
