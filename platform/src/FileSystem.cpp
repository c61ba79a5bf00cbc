// File operations as the programs use them.
#include "platform/FileSystem.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// True only for a regular file that stat reaches, following symbolic links; an empty path, a
// folder, a device or a path that cannot be reached all give false.
bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Each of these returns whether the system call succeeded, with nothing thrown on failure.
bool DeleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool SetCurrentDirectory(const std::string& folder) {
    return ::chdir(folder.c_str()) == 0;
}

} // namespace platform
