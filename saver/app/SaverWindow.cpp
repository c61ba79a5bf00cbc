// The saver window. Qt keeps the window, its input and its cursor; on X11 the picture goes past Qt's
// painting, through the daemon modes' output and view, so that each tick sends the server only the
// tiles that changed and the main thread wakes once a tick. The animation timer keeps to the system
// tick grid (64 ticks per second for its 1 ms interval) either way.
#include "SaverWindow.h"

#include "platform/Cursor.h"
#include "platform/ScreenSaverFlag.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>
#include <X11/Xlib.h>
#include <stdexcept>

namespace saver::app {
namespace {

// Waits until the X server has carried out what Qt asked of it so far (making, sizing and mapping
// the window): the output's own connection must find the window as Qt left it. False where Qt does
// not run on X11.
bool SyncQtWithServer() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display()) return false;
    XSync(x11->display(), False);
    return true;
}

} // namespace

TSaverWindow::TSaverWindow(TfrmScreenSave& form, std::function<void()> onWindowGone)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      FForm(form), FOnWindowGone(std::move(onWindowGone)) {
    setWindowTitle(TfrmScreenSave::Caption);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    FAnimation.setSingleShot(true);
    FAnimation.setTimerType(Qt::PreciseTimer);
    connect(&FAnimation, &QTimer::timeout, this, &TSaverWindow::AnimationTimer);
    FPopulate.setInterval(TfrmScreenSave::PopulateInterval);
    connect(&FPopulate, &QTimer::timeout, this, [this] { FForm.PopulateTick(); });

    const auto applyCursor = [this](bool visible) { visible ? unsetCursor() : setCursor(Qt::BlankCursor); };
    platform::SetCursorVisibilityHandler(applyCursor);
    applyCursor(platform::CursorDisplayCount() >= 0);
    platform::SetScreenSaverRunningHandler([this](bool running) { HoldInput(running); });
    // The whole X screen, every monitor, in device pixels (Qt's scaling is off in this mode); a
    // full-screen request would cover one monitor only, and without a window manager not even that.
    // Set before the native window exists, which is then made at this size, not Qt's first guess.
    setGeometry(0, 0, FForm.Image().Width(), FForm.Image().Height());
    winId(); // create the native window now, so its caption marks a running saver at once
}

void TSaverWindow::AttachOutput() {
    if (!SyncQtWithServer()) return;
    try {
        FOutput = std::make_unique<TX11HostedOutput>(winId());
    } catch (const std::runtime_error&) {
        return; // Qt paints instead
    }
    // Qt never paints the window now: no backing store is filled, copied or flushed.
    setAttribute(Qt::WA_PaintOnScreen);
    FView = std::make_unique<THostedView>(FForm, *FOutput, false, [this] {
        if (FOnWindowGone) FOnWindowGone();
    });
    connect(FView.get(), &THostedView::Ticked, this, &TSaverWindow::HoldInputWhenRunning);
}

void TSaverWindow::Start() {
    AttachOutput();
    if (FView) {
        // Mapped before the first frame is sent, which is then seen at once; until then the window,
        // without a background of its own, still shows the desktop beneath it.
        show();
        raise();
        activateWindow();
        SyncQtWithServer();
        FView->Start();
        return;
    }
    // The first frame is drawn before the window appears, so nothing but the picture is ever seen.
    FForm.AnimationTick();
    show();
    raise();
    activateWindow();
    if (FForm.PopulateTimerEnabled()) FPopulate.start();
    FClock.start();
    ScheduleAnimation();
}

void TSaverWindow::ScheduleAnimation() {
    FAnimationDue += FCadence.NextDelay();
    FAnimation.start(static_cast<int>(std::max<qint64>(0, FAnimationDue - FClock.elapsed())));
}

void TSaverWindow::AnimationTimer() {
    HoldInputWhenRunning();
    const std::vector<TRect> changed = FForm.AnimationTick();
    QRegion region;
    for (const TRect& r : changed) region += QRect(r.Left, r.Top, r.Width, r.Height);
    if (FForm.ClockLabel().Visible) {
        const TRect& b = FForm.ClockLabel().BoundsPx;
        region += QRect(b.Left, b.Top, b.Width, b.Height);
    }
    update(region);
    ScheduleAnimation();
}

void TSaverWindow::HoldInputWhenRunning() {
    if (platform::IsScreenSaverRunning() && !FInputHeld) HoldInput(true); // grabs need a mapped window
}

void TSaverWindow::HoldInput(bool hold) {
    QWindow* window = windowHandle();
    if (!window || !isVisible()) return;
    if (hold) {
        FInputHeld = window->setKeyboardGrabEnabled(true) && window->setMouseGrabEnabled(true);
    } else {
        window->setKeyboardGrabEnabled(false);
        window->setMouseGrabEnabled(false);
        FInputHeld = false;
    }
}

QPaintEngine* TSaverWindow::paintEngine() const {
    return FOutput ? nullptr : QWidget::paintEngine();
}

void TSaverWindow::paintEvent(QPaintEvent*) {
    if (FOutput) return; // the output sends what the server asks to have exposed again
    const TFrameBuffer& image = FForm.Image();
    const QImage view(reinterpret_cast<const uchar*>(image.Pixels().data()), image.Width(), image.Height(),
                      qsizetype(image.Width()) * 4, QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(0, 0, view); // clipped to the region that changed
    const TClockLabel& label = FForm.ClockLabel();
    if (label.Visible && !label.Image.Pixels().empty()) {
        const QImage labelView(reinterpret_cast<const uchar*>(label.Image.Pixels().data()),
                               label.Image.Width(), label.Image.Height(), qsizetype(label.Image.Width()) * 4,
                               QImage::Format_RGB32);
        painter.drawImage(label.BoundsPx.Left, label.BoundsPx.Top, labelView);
    }
}

void TSaverWindow::keyPressEvent(QKeyEvent*) {
    FForm.KeyDown();
}

void TSaverWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    FForm.MouseMoveAtPixel(at.x(), at.y());
}

} // namespace saver::app
