// Where zephrix's own files lie (the sample message file, the help and the window icon): beside
// the program in a portable copy, under share/ for a program installed in lib/zephrix/.
#pragma once

#include <string>

namespace zephrix {

// The folder, with a trailing "/", for a program in `programFolder` (with its trailing "/"):
// <prefix>/share/zephrix/ when the program lies in <prefix>/lib/zephrix/ and that folder exists,
// else the program's folder.
std::string ResourceFolder(const std::string& programFolder);

} // namespace zephrix
