// Whether the X display can be opened, asked before Qt is: Qt aborts the program without one.
#pragma once

namespace platform {

bool XDisplayOpens();

// Whether Qt, with the platform the environment chooses for it, will find its display: an X
// display that opens, or a platform that is not X's (Wayland, offscreen), which Qt checks itself.
bool QtDisplayOpens();

// Like QtDisplayOpens, after pointing Qt at the Wayland compositor where it is the only display
// there is and no platform was asked for: Qt tries X11 first unless the session says it is Wayland.
bool PrepareQtDisplay();

} // namespace platform
