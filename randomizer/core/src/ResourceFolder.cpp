// Where zephrix's own files lie: beside a portable copy, under share/ for an installed program.
#include "randomizer/ResourceFolder.h"

#include "randomizer/InstallLayout.h"

#include "platform/Folders.h"

namespace zephrix {

std::string ResourceFolder(const std::string& programPath) {
    if (const auto prefix = InstalledPrefix(programPath)) return *prefix + "/share/zephrix/";
    return platform::FolderOf(programPath);
}

} // namespace zephrix
