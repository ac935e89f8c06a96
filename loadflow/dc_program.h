// The DC power-flow program, built twice: dcarea on dc_area.sss and dcflow on
// dc_flow.sss. Everything but the case file, the example, choice c of the injection
// dialogue and one trace line of calcangle is common to the two builds.
#pragma once

#include "loadflow/calcangle.h"
#include "platform/files.h"

namespace loadflow {

// The case file of a build.
const char* dc_file_name(DcVariant v);

// The build's built-in example, in memory (flows in MW, end voltages as written).
void dc_example(DcCase& c, DcVariant v);

// The injection listing, its change, delete and new-record steps (choice -2).
void dc_injection_dialogue(DcCase& c, DcVariant v);

// Fills PINJW and runs calcangle. A refused case is reported on the console and
// nothing of the case changes; false then.
bool dc_solve(DcCase& c, DcVariant v);

// The result pages bus by bus, storing the line flows; returns the end choice.
int dc_result_pages(DcCase& c);

// The results section of a save.
void dc_write_results(plat::TextFile& f, const DcCase& c);

// The whole program.
int dc_main(DcVariant v);

}  // namespace loadflow
