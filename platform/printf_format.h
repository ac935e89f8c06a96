// printf into a string, the same text as vsnprintf makes, with the common conversions
// (%d %i %u %f %s %c, their flags, widths and precisions) formatted without stdio.
#pragma once

#include <cstdarg>
#include <string>

namespace plat {

std::string printf_format(const char* fmt, va_list ap);

}  // namespace plat
