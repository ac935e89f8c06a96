// The case file ucomt.sss: rows 1 to 16, its base case, its writer and its reader.
#pragma once

#include <string>

#include "platform/files.h"
#include "scheduling/ucommit_data.h"

namespace unitcommit {

inline constexpr const char* CASE_FILE = "ucomt.sss";

// The case that is solved and written when ucomt.sss is found nowhere.
void set_base_case(UnitCommitCase& d);
// Rows 1 to 16 in their write formats.
void write_case(plat::TextFile& f, const UnitCommitCase& d);
// Rows 1 to 16 with the reading traces; what follows them (appended solutions) is not
// read. A field that does not fit ends the program with a FileFormatError.
UnitCommitCase read_case(const std::string& text);

}  // namespace unitcommit
