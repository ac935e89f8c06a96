// printf into a string, the same text as vsnprintf makes, with the common conversions
// (%d %i %u %f %s %c, their flags, widths and precisions) formatted without stdio.
#pragma once

#include <cstdarg>
#include <string>

namespace plat {

// Appends the text of fmt with the arguments ap to out. When a real argument is
// infinite or not a number, nothing is appended and the result is false.
bool printf_append(std::string& out, const char* fmt, va_list ap);

}  // namespace plat
