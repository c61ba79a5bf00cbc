// Where zephrix's own files lie (the sample message file, the help and the window icon): beside
// the program in a portable copy, under share/ for a program installed in lib/zephrix/.
#pragma once

#include <string>

namespace zephrix {

// The folder, with a trailing "/", for the program at `programPath`: <prefix>/share/zephrix/ for
// an installed program (see InstalledPrefix()), else the program's own folder.
std::string ResourceFolder(const std::string& programPath);

} // namespace zephrix
