// The full-screen saver window: shows the model's image, drives its two timers and forwards keys
// and mouse moves to it.
#pragma once

#include "HostedView.h"
#include "X11HostedOutput.h"
#include "platform/TimerCadence.h"
#include "saver/ScreenSave.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace saver::app {

class TSaverWindow : public QWidget {
    Q_OBJECT
public:
    // `onWindowGone` runs when the window is destroyed behind Qt's back (drawing on X11 only).
    explicit TSaverWindow(TfrmScreenSave& form, std::function<void()> onWindowGone = {});

    // Shows the window over the whole screen and starts the animation.
    void Start();

    // Whether the frames go to the X server straight from the model, past Qt's painting: each tick
    // sends just the changed tiles, through shared memory where the server is local. Qt paints only
    // where the window is no X11 window (another platform plugin).
    bool DrawsOnX11() const { return FOutput != nullptr; }

protected:
    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Makes the X11 output on this window, or leaves FOutput empty where that is impossible.
    void AttachOutput();
    void AnimationTimer();
    void ScheduleAnimation();
    void HoldInput(bool hold);
    void HoldInputWhenRunning();

    TfrmScreenSave& FForm;
    std::function<void()> FOnWindowGone;
    std::unique_ptr<TX11HostedOutput> FOutput;
    std::unique_ptr<THostedView> FView;
    // Qt's own painting: the timers and the tick grid of the view above.
    QTimer FAnimation;
    QTimer FPopulate;
    platform::TTimerCadence FCadence{TfrmScreenSave::AnimationInterval};
    QElapsedTimer FClock;
    qint64 FAnimationDue = 0;
    bool FInputHeld = false;
};

} // namespace saver::app
