// What zephrix's command line asks for: the main window, an automatic run that installs the
// logos, or an automatic run that makes the pictures of the Plymouth theme instead.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zephrix {

struct TCommandLine {
    // "/AUTO" in any case as the first argument.
    bool Automatic = false;
    // "/AUTO --plymouth DIR": the folder that receives the theme's pictures, absolute, with a
    // trailing "/".
    std::optional<std::string> PlymouthFolder;
};

// Thrown for a "--plymouth" that lacks its folder or does not follow "/AUTO".
class ECommandLineError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Any other first argument, and anything after the ones above, is ignored.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

} // namespace zephrix
