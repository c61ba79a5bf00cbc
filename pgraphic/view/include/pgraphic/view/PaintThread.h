// The paint image of an image view: when the screen needs one, and the work that makes it, on a
// worker thread or directly.
#pragma once

#include "pgraphic/view/WorkerThread.h"

#include <QObject>
#include <QSize>

namespace pg::view {

// The view's settings that shape its paint image.
struct TPaintSettings {
    TStretchMode StretchMode = smFast;
    TPaletteIdent Palette8BitSys24BitGraphic = pOptimized252Sys16;
    TPaletteIdent Palette8BitSys8BitGraphic = pOptimized252Sys16;
    bool Allow24BitStretch = false;
    bool ReduceOnLoad = false;
    bool Dither = true;
    std::uint8_t DitherErrorLimit = 32;
    bool DitherErrorLimitAuto = true;
    bool DitherErrorLimitSoft = true;
    bool RGBWeighting = true;
};

// Whether Picture must be prepared for a screen of ScreenBits bits per pixel before it is shown in
// a box of size Box: the screen shows fewer colours than the picture holds, the box is resampled
// with a non-fast stretch mode, or a palette screen needs another palette. Outdated says that a
// paint image exists for an earlier state of the picture.
bool PaintImageNeeded(int ScreenBits, const TPixelGraphic& Picture, QSize Box, const TPaintSettings& Settings,
                      bool Outdated);

// Prepares the paint image of `Source` for the screen: optionally resampled to the box, reduced to
// the screen's palette, at the box size for non-fast stretch modes. Sends progress (threaded only)
// and the result as events to the receiver, tagged with the job's generation.
class TCreatePaintPGThread {
public:
    TCreatePaintPGThread(const TPixelGraphic& Source, QSize Box, int ScreenBits,
                         const TPaintSettings& Settings, QObject& Receiver, unsigned Generation);
    TCreatePaintPGThread(const TCreatePaintPGThread&) = delete;
    TCreatePaintPGThread& operator=(const TCreatePaintPGThread&) = delete;

    // The stages the work goes through (resampling, palette, filling).
    int Stages() const { return FStages; }
    // The size of the image it makes.
    QSize TargetSize() const;

    // Runs the work on `Thread`, posting its results.
    void Start(TWorkerThread& Thread);
    // Runs the work on the calling thread, sending its result at once.
    void RunDirectly();

private:
    void Execute(const TWorkerThread* Thread);
    void Work(const TWorkerThread* Thread);
    void FillThroughPaletteMap();
    void Progress(const TWorkerThread* Thread, int Step, int Max, bool& Abort);

    const TPixelGraphic& FSource;
    std::unique_ptr<TPixelGraphic> FIntermediate; // null: the source itself
    std::unique_ptr<TPixelGraphic> FTarget;
    bool FResample = false;
    bool FOptimize = false;
    int FStages = 1;
    int FStage = 1;
    int FLastPercent = -1;
    long long FLastInterval = -1;
    QObject& FReceiver;
    unsigned FGeneration;
};

} // namespace pg::view
