// Where windows cannot be found by their caption (Wayland), a running saver holds a lock instead: a
// file in the user's runtime folder, one per display, locked while the process lives.
#pragma once

#include <string>

namespace saver::app {

class TSaverInstanceLock {
public:
    // The lock for the saver on `display` (a Wayland display's name).
    explicit TSaverInstanceLock(const std::string& display);
    ~TSaverInstanceLock();
    TSaverInstanceLock(const TSaverInstanceLock&) = delete;
    TSaverInstanceLock& operator=(const TSaverInstanceLock&) = delete;

    // Takes the lock and keeps it; false when another process holds it. Without a runtime folder
    // nothing can be shared, and every saver is the first.
    bool Take();

private:
    std::string FPath;
    int FFile = -1;
};

} // namespace saver::app
