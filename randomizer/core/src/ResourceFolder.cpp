// Where zephrix's own files lie: beside a portable copy, under share/ for an installed program.
#include "randomizer/ResourceFolder.h"

#include <filesystem>
#include <system_error>

namespace zephrix {

std::string ResourceFolder(const std::string& programFolder) {
    const std::string installed = "/lib/zephrix/";
    if (programFolder.size() < installed.size() ||
        programFolder.compare(programFolder.size() - installed.size(), installed.size(), installed) != 0)
        return programFolder;
    // Architecture-independent files go to share/ in an install; without them there the folder
    // is a portable copy that happens to be called so.
    const std::string shared =
        programFolder.substr(0, programFolder.size() - installed.size()) + "/share/zephrix/";
    std::error_code error;
    return std::filesystem::is_directory(shared, error) ? shared : programFolder;
}

} // namespace zephrix
