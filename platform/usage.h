// What a program says when it is started with an argument: the programs take none, so
// an argument is either a request for help or a mistake, and neither may start the
// dialogue, touch a case file or take over the terminal.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The usage paragraph of a program of the suite, wrapped to the terminal's 80 columns:
// what it computes, the files it reads and writes in the current folder, that it takes
// no arguments, and where the README is. Empty for a name that is no program.
std::string usage(std::string_view program);

// A program started with arguments answers with its usage: on standard output with
// status 0 for "--help" or "-h", on standard error with status 2 for anything else.
int answer_arguments(std::string_view program, int argc, const char* const* argv);

}  // namespace plat
