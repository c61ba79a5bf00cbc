// flock ends with the process however it ends, so a saver that was killed never blocks the next one.
#include "SaverInstanceLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace saver::app {

TSaverInstanceLock::TSaverInstanceLock(const std::string& display) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return;
    std::string name = display.empty() ? "wayland-0" : display;
    std::replace(name.begin(), name.end(), '/', '_'); // a display named by its path
    FPath = std::string(runtime) + "/frolicade-" + name + ".lock";
}

TSaverInstanceLock::~TSaverInstanceLock() {
    if (FFile >= 0) ::close(FFile);
}

bool TSaverInstanceLock::Take() {
    if (FPath.empty() || FFile >= 0) return true;
    FFile = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FFile < 0) return true;
    if (::flock(FFile, LOCK_EX | LOCK_NB) == 0) return true;
    const bool held = errno == EWOULDBLOCK;
    ::close(FFile);
    FFile = -1;
    return !held;
}

} // namespace saver::app
