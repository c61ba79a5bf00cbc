// Handing a screen-saver password change to the system, the counterpart of TPasswordVerifier.
#pragma once

#include "saver/ScreenCapture.h"

namespace saver {

class TPasswordChanger {
public:
    virtual ~TPasswordChanger() = default;
    // Shows the system's dialog for a new saver password, parented to `parent`, and returns when it
    // closes.
    virtual void ChangeScreenSavePwd(TWindowHandle parent) = 0;
};

// Linux has no separate saver password: the session locker asks for the login password, which the
// user changes where every password is changed. So there is nothing to show.
class TSystemPasswordChanger : public TPasswordChanger {
public:
    void ChangeScreenSavePwd(TWindowHandle) override {}
};

} // namespace saver
