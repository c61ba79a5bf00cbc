// Keeping a window off the taskbar, as a dialog that belongs to the desktop's settings is kept.
#pragma once

class QWidget;

namespace saver::app {

// Asks the window manager to show no taskbar entry for the top-level widget; call it before the
// widget is shown. Does nothing on platforms other than X11.
void SkipTaskbar(QWidget& window);

} // namespace saver::app
