// What a screen reader says of the main window's controls. The captions on the screen stay as they
// are; controls without a caption of their own (lists, fields, colour buttons, the position items)
// get a name, and buttons whose caption alone leaves their effect unclear a description.
#pragma once

class QWidget;

namespace zephrix {

// Names and describes the controls of the window's pages, found by their object names, and ties each
// label to the control it captions.
void NameControlsForAssistiveTechnology(QWidget& window);

} // namespace zephrix
