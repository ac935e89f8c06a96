// zbus.sss: the network case of the bus impedance programs. Its base record holds MODE
// and the number of bus-to-ground elements, which stand where other cases hold their
// injection records; R, X and Y stay in percent.
#pragma once

#include <string>

#include "platform/files.h"
#include "reduction/zbus_variant.h"

namespace reduction {

// Whether R and X of a line (written "%6.3f") or of a bus-to-ground element ("%7.4f")
// are both 0 as the case file holds them: such an element has no admittance, and a
// value too small to be written would be lost at the next reading.
bool line_without_impedance(float R, float X);
bool element_without_impedance(float R, float X);

// The 3-bus example, as a save writes it without a results section.
void write_zbus_example(plat::TextFile& f);

// Reads the case with its trace lines; MODE is traced and then 2. A record that does
// not fit (beyond the capacity, a line or element without impedance, a transformer whose
// tap is 0, a LINTYPE other than 1 or 2) ends the program with one line naming file,
// record and field.
void read_zbus_case(ZbusCase& c, const std::string& text);

// The case with the results section of the variant.
void save_zbus_case(plat::TextFile& f, const ZbusCase& c, const ZbusVariant& v);

}  // namespace reduction
