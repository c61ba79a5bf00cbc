// A connection opened and closed at once.
#include "platform/XDisplayCheck.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

// An unset variable reads as empty, the same as one set to an empty string.
std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

bool XDisplayOpens() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

bool QtDisplayOpens() {
    const std::string_view platform = Variable("QT_QPA_PLATFORM");
    // Qt goes to X when xcb is asked for, or when nothing is asked and no Wayland display is
    // named; only then must an X display open.
    const bool x11 = platform.starts_with("xcb") || (platform.empty() && Variable("WAYLAND_DISPLAY").empty());
    return !x11 || XDisplayOpens();
}

bool PrepareQtDisplay() {
    // Wayland is chosen only when no platform was asked for, a Wayland display is named and X
    // fails; Qt then checks Wayland itself.
    if (Variable("QT_QPA_PLATFORM").empty() && !Variable("WAYLAND_DISPLAY").empty() && !XDisplayOpens()) {
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
        return true;
    }
    return QtDisplayOpens();
}

} // namespace platform
