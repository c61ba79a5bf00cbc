// The saver in an output Qt does not paint (an X11 window, the surfaces of a Wayland compositor):
// drives the model's two timers and sends each tick's changed rectangles to it. It takes no input: in
// a screen-saver daemon's window the daemon owns keyboard, mouse, cursor and locking; the saver's own
// full-screen window, or its Wayland output, passes the input on itself.
#pragma once

#include "FrameOutput.h"
#include "platform/TimerCadence.h"
#include "saver/FpsLabel.h"
#include "saver/ScreenSave.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace saver::app {

class THostedView : public QObject {
    Q_OBJECT
public:
    // `onWindowGone` runs when the window is destroyed (or, our own, closed).
    // With `showFps` the frame rate and CPU load sit in the lower left corner.
    THostedView(TfrmScreenSave& form, TFrameOutput& output, bool showFps, std::function<void()> onWindowGone);

    void Start();

signals:
    // Each tick, before the frame is drawn.
    void Ticked();

private:
    void AnimationTimer();
    void ScheduleAnimation();

    TfrmScreenSave& FForm;
    TFrameOutput& FOutput;
    std::function<void()> FOnWindowGone;
    QTimer FAnimation;
    QTimer FPopulate;
    platform::TTimerCadence FCadence{TfrmScreenSave::AnimationInterval};
    QElapsedTimer FClock;
    qint64 FAnimationDue = 0;
    bool FShowFps;
    bool FDrawsInOutput = false;
    TFpsMeter FFps;
};

} // namespace saver::app
