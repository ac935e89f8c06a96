// The constants, limits and preset tables that the network programs are built with.
#pragma once

#include "platform/table.h"

namespace loadflow {

struct CommonData {
  static constexpr float pi = 3.1415927f;
  static constexpr float two_pi = 6.2831855f;
  static constexpr int MAX_B = 21;            // bus limit of the estimators
  static constexpr int MAX_L = 52;            // line limit of the estimators and snapedit
  static constexpr int NST_L = 8;             // measurement-status entries per line
  static constexpr int NST_B = 4;             // measurement-status entries per bus
  static constexpr int MAX_MEAS = 501;        // size of the measurement-status table
  static constexpr float thousand = 1000.0f;  // line currents in amps
  static constexpr float hundred = 100.0f;

  float Sbase = 1e8f;  // VA; replaced by the case's base record
  float Vbase = 1e5f;
  int PRINT = 1;  // debug level of the fuller traces: > 0, > 1, > 10, > 20

  plat::Table<int, MAX_L> LINTYPE{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  plat::Table<int, MAX_L> MP1{1, 4, 3, 2, 6, 6, 6, 6, 2, 6, 8, 11, 15, 9, 9, 6, 10, 7, 12, 9, 7, 15, 17, 16};
  plat::Table<int, MAX_L> MQ1{2,  3,  5,  4, 4,  1,  5,  5,  4,  8,  11, 14,
                              16, 11, 10, 7, 13, 12, 13, 15, 16, 17, 18, 18};
};

}  // namespace loadflow
