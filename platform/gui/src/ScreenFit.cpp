// The scroll area stays out of sight while the window has room: no frame, no bars, no focus.
#include "platform/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace platform {

QSize FittedSize(QSize designed, QSize available, QMargins frame) {
    const int width = available.width() - frame.left() - frame.right();
    const int height = available.height() - frame.top() - frame.bottom();
    return {std::clamp(width, 1, std::max(1, designed.width())),
            std::clamp(height, 1, std::max(1, designed.height()))};
}

TScreenFit::TScreenFit(QWidget& window, QWidget* content, TSize size)
    : QObject(&window), FWindow(window), FContent(content), FArea(new QScrollArea(&window)), FSize(size) {
    FArea->setFrameShape(QFrame::NoFrame);
    FArea->setFocusPolicy(Qt::NoFocus);
    FArea->setWidgetResizable(false);
    FArea->viewport()->setBackgroundRole(QPalette::Window);
    content->setFixedSize(content->size());
    FArea->setWidget(content);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FArea);
    window.installEventFilter(this);
    Apply();
}

QMargins TScreenFit::Frame() const {
    // Once the window has been framed its real frame is known.
    const QRect outer = FWindow.frameGeometry();
    const QRect inner = FWindow.geometry();
    if (outer == inner) return GuessedFrame;
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void TScreenFit::Apply() {
    const QScreen* screen = FWindow.screen() ? FWindow.screen() : QGuiApplication::primaryScreen();
    const QSize designed = FContent->size();
    const auto take = [this](QSize size) {
        if (FSize == TSize::Fixed)
            FWindow.setFixedSize(size);
        else
            FWindow.resize(size);
    };
    if (!screen) {
        take(designed);
        return;
    }
    take(FittedSize(designed, screen->availableGeometry().size(), Frame()));
}

void TScreenFit::Place() {
    const QScreen* screen = FWindow.screen() ? FWindow.screen() : QGuiApplication::primaryScreen();
    if (!screen || FWindow.testAttribute(Qt::WA_Moved)) return;
    // A window placed by nobody yet is centred with its frame, which stays on the screen: left to
    // itself, a dialog centres its client area with a frame of its own guessing, which at a large
    // scale factor put the title bar above the screen.
    const QRect available = screen->availableGeometry();
    const QMargins frame = Frame();
    const QSize outer = FWindow.size().grownBy(frame);
    const QPoint corner(available.x() + std::max(0, (available.width() - outer.width()) / 2),
                        available.y() + std::max(0, (available.height() - outer.height()) / 2));
    // A window not framed yet is placed by its client area, a framed one by its frame.
    const bool framed = FWindow.frameGeometry() != FWindow.geometry();
    FWindow.move(framed ? corner : corner + QPoint(frame.left(), frame.top()));
}

bool TScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FWindow &&
        (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal))
        Apply();
    if (watched == &FWindow && event->type() == QEvent::Show) Place();
    return QObject::eventFilter(watched, event);
}

} // namespace platform
