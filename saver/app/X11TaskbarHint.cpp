// Qt has no flag for it short of turning the window into a tool window; the window manager reads
// the hint from _NET_WM_STATE when the window is mapped, and Qt keeps states it did not set.
#include "X11TaskbarHint.h"

#include <QGuiApplication>
#include <QWidget>
// After Qt: Xlib defines macros (None, Bool) that Qt's headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace saver::app {

void SkipTaskbar(QWidget& window) {
    if (QGuiApplication::platformName() != "xcb") return;
    const auto id = static_cast<Window>(window.winId());
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    Atom skip = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char*>(&skip), 1);
    XCloseDisplay(display); // flushes the request
}

} // namespace saver::app
