// The window model's surroundings on Qt: the picture dialog, the desktop's opener, the full-screen
// preview, the event loop and closing the window.
#pragma once

#include "randomizer/MainForm.h"

#include <functional>

namespace zephrix {

class TZephrixWindow;

// Services bound to the window `window` returns; it may be null until the window exists.
TFormServices QtFormServices(std::function<TZephrixWindow*()> window);

} // namespace zephrix
