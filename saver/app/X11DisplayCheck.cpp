// A connection opened and closed at once: every mode but the password change draws on X.
#include "X11DisplayCheck.h"

#include <X11/Xlib.h>

namespace saver::app {

bool XDisplayOpens() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

} // namespace saver::app
