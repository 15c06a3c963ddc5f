#pragma once
// --help and --version: what the program prints instead of running.
#include <string>

namespace vexo {

// The usage: command line, every setting of the catalogue with its default, key scripts, key
// bindings and where the configuration file is looked for.
std::string usage_text();
std::string version_text();

// For --help, -h and --version anywhere on the command line: prints the text on the standard
// output, sets *status to 0 and returns true. SDL is not touched.
bool info_argument(int argc, const char* const* argv, int* status);

} // namespace vexo
