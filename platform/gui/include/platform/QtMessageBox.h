// The GUI's message box: a QMessageBox that answers the platform's message box requests.
#pragma once

#include "platform/MessageBox.h"

#include <memory>

class QMessageBox;
class QWidget;

namespace platform {

// Builds the box for `request` without showing it: caption, text, icon, buttons, the default button
// and the position it takes when shown (the request's top-left corner, else centred on the screen
// from the size it has once its text is wrapped).
std::unique_ptr<QMessageBox> CreateQtMessageBox(const TMessageBoxRequest& request, QWidget* parent = nullptr);

// Shows the box modally and returns the button that closed it. Safe to call from any thread: a
// request from a worker is shown by the GUI thread while the worker waits.
TModalResult ShowQtMessageBox(const TMessageBoxRequest& request);

// Whether a QApplication runs on a real display, where someone can answer a box.
bool QtMessageBoxesAnswerable();

// Installs ShowQtMessageBox as the platform's message box handler when a QApplication runs on a real
// display, and returns whether it did; headless runs (no QApplication, or the offscreen platform)
// keep the console answer.
bool InstallQtMessageBox();

} // namespace platform
