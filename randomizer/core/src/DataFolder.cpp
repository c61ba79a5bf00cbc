// Where zephrix keeps its settings file and the logo backups.
#include "randomizer/DataFolder.h"

#include <stdexcept>

namespace zephrix {

std::string ChooseDataFolder(const std::string& programFolder, bool installed,
                             const std::string& configHome) {
    if (!installed) return programFolder;
    // Never the program's own folder, not even for root: a package's files are the package's.
    if (configHome.empty())
        throw std::runtime_error(
            "There is no folder for zephrix's settings and backups: neither XDG_CONFIG_HOME nor HOME is set");
    return configHome + (configHome.back() == '/' ? "" : "/") + "zephrix/";
}

} // namespace zephrix
