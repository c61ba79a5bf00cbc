// What the zephrix program asks of its window module, which it loads only when a window or a box
// is needed, so that the automatic run starts without the toolkit.
#pragma once

#include "platform/MessageBox.h"
#include "randomizer/MainForm.h"

namespace zephrix {

struct TWindowModule {
    // Creates the application object; `argc` must outlive it. Throws std::runtime_error when the
    // display cannot be opened.
    void (*StartApplication)(int& argc, char** argv);
    // Whether a box can be shown as a dialog that someone answers.
    bool (*BoxesAnswerable)();
    // Shows `request` as a dialog and returns the button that closed it.
    platform::TModalResult (*ShowMessageBox)(const platform::TMessageBoxRequest& request);
    // Binds `services` (those of `form`) to the main window, shows the window and runs the event loop
    // until it closes; returns the loop's result.
    int (*RunWindow)(TfmZephrix& form, TFormServices& services);
    // Ends the application object.
    void (*StopApplication)();
};

inline constexpr const char* kWindowModuleFile = "zephrix_window.so";
inline constexpr const char* kWindowModuleSymbol = "ZephrixWindowModule";

} // namespace zephrix
