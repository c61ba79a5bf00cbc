// Where zephrix keeps what it writes, its settings file and the logo backups: beside a portable
// copy, in the user's configuration folder for an installed program.
#pragma once

#include <string>

namespace zephrix {

// The folder, with a trailing "/", for a program in `programFolder` (with its trailing "/").
// `configHome` is $XDG_CONFIG_HOME or its default, empty when there is none; an installed program
// then has nowhere to keep its files and raises std::runtime_error saying so.
std::string ChooseDataFolder(const std::string& programFolder, bool installed, const std::string& configHome);

} // namespace zephrix
