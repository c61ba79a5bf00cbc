// What a screen reader finds in a window: the controls that can take the keyboard focus but that
// assistive technology has no name for.
#pragma once

#include <QAccessible>
#include <QWidget>
#include <string>
#include <vector>

namespace zx::test {

// A readable trace of where a widget sits: its class and object name, and those of its parents up
// to the window.
inline std::string WidgetPath(const QWidget* widget) {
    std::string path;
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        std::string step = w->metaObject()->className();
        if (!w->objectName().isEmpty()) step += "#" + w->objectName().toStdString();
        path = path.empty() ? step : step + " > " + path;
    }
    return path;
}

// Every control of `window` (hidden pages and controls included) that takes focus from the
// keyboard and has no accessible name, as the accessibility interfaces give them to the desktop's
// bridge.
inline std::vector<std::string> UnnamedFocusableControls(const QWidget& window) {
    std::vector<std::string> unnamed;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(&window));
    for (QWidget* widget : widgets) {
        if (!(widget->focusPolicy() & Qt::TabFocus)) continue;
        // The parts of a compound control (a spin box's edit field) are named by the control itself.
        if (widget->objectName().startsWith("qt_")) continue;
        // A control that hands its focus on (a page control to its tabs) is named where the focus goes.
        if (widget->focusProxy() && !widget->focusProxy()->objectName().startsWith("qt_")) continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (!face || face->text(QAccessible::Name).trimmed().isEmpty()) unnamed.push_back(WidgetPath(widget));
    }
    return unnamed;
}

} // namespace zx::test
