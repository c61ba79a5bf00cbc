// Where zephrix keeps what it writes, its settings file and the logo backups: beside the program
// while the user can write there (a portable copy), else in the user's configuration folder (a
// system-wide install).
#pragma once

#include <string>

namespace zephrix {

// The folder, with a trailing "/", for a program in `programFolder` (with its trailing "/").
// `configHome` is $XDG_CONFIG_HOME or its default, empty when there is none; then the program's
// folder is kept, and a save reports that it cannot write there.
std::string ChooseDataFolder(const std::string& programFolder, bool programFolderWritable,
                             const std::string& configHome);

} // namespace zephrix
