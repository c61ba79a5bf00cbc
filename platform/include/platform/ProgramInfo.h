// The answers each program gives to "--version" and "--help" before anything else runs.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The version of the programs, the one their package carries.
std::string_view ProjectVersion();

// When the first argument is "--version" or "--help", writes "<program> <version>" or the usage to
// `out` and returns true: the caller ends with success. Any other command line returns false.
bool AnswerInfoSwitch(const std::vector<std::string>& arguments, std::string_view program,
                      std::string_view usage, std::FILE* out = stdout);

} // namespace platform
