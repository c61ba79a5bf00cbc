// Where zephrix keeps its settings file and the logo backups.
#include "randomizer/DataFolder.h"

namespace zephrix {

std::string ChooseDataFolder(const std::string& programFolder, bool programFolderWritable,
                             const std::string& configHome) {
    if (programFolderWritable || configHome.empty()) return programFolder;
    return configHome + (configHome.back() == '/' ? "" : "/") + "zephrix/";
}

} // namespace zephrix
