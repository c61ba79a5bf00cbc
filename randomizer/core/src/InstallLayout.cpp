// Whether zephrix runs as an installed program or as a portable copy.
#include "randomizer/InstallLayout.h"

#include <filesystem>
#include <system_error>

namespace zephrix {

std::optional<std::string> InstalledPrefix(const std::string& programPath) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(programPath).parent_path();
    const fs::path lib = folder.parent_path();
    if (folder.filename() != "zephrix" || lib.filename() != "lib") return std::nullopt;
    const fs::path prefix = lib.parent_path();
    // The command in bin/ is usually a link into lib/zephrix/; a link is enough, wherever it leads.
    std::error_code error;
    if (!fs::exists(fs::symlink_status(prefix / "bin" / "zephrix", error))) return std::nullopt;
    return prefix.string();
}

} // namespace zephrix
