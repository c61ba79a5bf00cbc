// The same tick grid as the saver's own window (64 ticks per second for the 1 ms interval).
#include "HostedView.h"

#include <ctime>

namespace saver::app {
namespace {

double ProcessCpuMilliseconds() {
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

} // namespace

THostedView::THostedView(TfrmScreenSave& form, TFrameOutput& output, bool showFps,
                         std::function<void()> onWindowGone)
    : FForm(form), FOutput(output), FOnWindowGone(std::move(onWindowGone)), FShowFps(showFps) {
    FAnimation.setSingleShot(true);
    FAnimation.setTimerType(Qt::PreciseTimer);
    connect(&FAnimation, &QTimer::timeout, this, &THostedView::AnimationTimer);
    FPopulate.setInterval(TfrmScreenSave::PopulateInterval);
    connect(&FPopulate, &QTimer::timeout, this, [this] { FForm.PopulateTick(); });
}

void THostedView::Start() {
    // Drawing straight into what the server reads saves copying each changed rectangle.
    if (std::uint32_t* surface = FOutput.Surface();
        surface && FForm.Image().Width() == FOutput.Width() && FForm.Image().Height() == FOutput.Height()) {
        FForm.DrawInto(surface);
        FDrawsInOutput = true;
    }
    if (FForm.PopulateTimerEnabled()) FPopulate.start();
    FClock.start();
    AnimationTimer();
}

void THostedView::ScheduleAnimation() {
    FAnimationDue += FCadence.NextDelay();
    FAnimation.start(static_cast<int>(std::max<qint64>(0, FAnimationDue - FClock.elapsed())));
}

void THostedView::AnimationTimer() {
    FOutput.WaitUntilRead(); // the saver may draw in the shared image
    if (!FOutput.Alive()) {
        FOnWindowGone();
        return;
    }
    emit Ticked();
    const std::vector<TRect> changed = FForm.AnimationTick();
    std::vector<TOverlay> overlays;
    const TClockLabel& label = FForm.ClockLabel();
    if (label.Visible && !label.Image.Pixels().empty())
        overlays.push_back({&label.Image, label.BoundsPx.Left, label.BoundsPx.Top});
    if (FShowFps) {
        FFps.Tick(double(FClock.nsecsElapsed()) / 1e6, ProcessCpuMilliseconds());
        overlays.push_back({&FFps.Image(), 0, FOutput.Height() - TFpsMeter::HeightPx});
    }
    FOutput.Show(FForm.Image(), changed, overlays);
    // Laid into the image itself when the saver draws in the output's memory.
    if (FDrawsInOutput)
        for (const TOverlay& o : overlays)
            FForm.Overdrawn({o.Left, o.Top, o.Image->Width(), o.Image->Height()});
    ScheduleAnimation();
}

} // namespace saver::app
