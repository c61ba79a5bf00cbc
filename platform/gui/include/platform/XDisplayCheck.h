// Whether the X display can be opened, asked before Qt is: Qt aborts the program without one.
#pragma once

namespace platform {

bool XDisplayOpens();

// Whether Qt, with the platform the environment chooses for it, will find its display: an X
// display that opens, or a platform that is not X's (Wayland, offscreen), which Qt checks itself.
bool QtDisplayOpens();

} // namespace platform
