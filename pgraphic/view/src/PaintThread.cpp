// Deciding on and preparing the paint image of an image view.
#include "pgraphic/view/PaintThread.h"

#include "pgraphic/OptimizedPalette.h"

#include <QCoreApplication>
#include <array>
#include <chrono>

namespace pg::view {
namespace {

// True for the palette identifiers from pBlackWhite to pSpecial252. The target can take these as
// they are, with no palette to copy or compute.
bool FixedPalette(TPaletteIdent ident) {
    return ident >= pBlackWhite && ident <= pSpecial252;
}

// A new image of the given shape; 1 x 1 when the memory for it cannot be had.
std::unique_ptr<TPixelGraphic> NewImage(QSize size, TPixelFormat format) {
    auto image = std::make_unique<TPixelGraphic>();
    try {
        // SetSize may throw when the memory cannot be had. The fallback keeps the pixel format, so
        // later steps still see the depth they planned for.
        image->SetSize(size.width(), size.height(), format);
    } catch (const std::exception&) {
        image->SetSize(1, 1, format);
    }
    return image;
}

long long MillisecondsNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// b is the screen depth and c the picture depth. For example, a 24-bit picture on an 8-bit screen
// is needed at once. An 8-bit picture on an 8-bit screen, drawn with smFast at its own size, is
// needed only when the 8-bit palette setting names a palette other than pSource and other than the
// picture's own.
bool PaintImageNeeded(int ScreenBits, const TPixelGraphic& Picture, QSize Box, const TPaintSettings& Settings,
                      bool Outdated) {
    const int b = ScreenBits;
    const int c = Picture.BitsPerPixel();
    // A picture deeper than a screen of 8 bits or less must be reduced. Any stretch mode but
    // smFast paints at the box size, so a box unlike the picture's size also needs a new image.
    bool needed = (b < c && b <= 8) ||
                  (Settings.StretchMode != smFast && Box != QSize(Picture.Width(), Picture.Height()));
    if (c <= 8 && b <= 8) {
        // A picture already reduced on load is left alone unless it is outdated.
        const bool reduceAgain = !Settings.ReduceOnLoad || Outdated;
        if (b < 8) {
            // Below 8 bits only a picture already on pSys16 can be painted as it is.
            if (Picture.PaletteIdent() != pSys16 && reduceAgain) needed = true;
        } else if (!needed) {
            const TPaletteIdent wanted = Settings.Palette8BitSys8BitGraphic;
            needed = wanted != pSource && wanted != Picture.PaletteIdent() && reduceAgain;
        }
    }
    return needed;
}

// All planning happens here, on the calling thread. It chooses the stages, allocates the images
// and sets the target's palette and options, so Execute only fills them. FStages counts the stages
// reported in progress.
TCreatePaintPGThread::TCreatePaintPGThread(const TPixelGraphic& Source, QSize Box, int ScreenBits,
                                           const TPaintSettings& Settings, QObject& Receiver,
                                           unsigned Generation)
    : FSource(Source), FReceiver(Receiver), FGeneration(Generation) {
    const QSize pictureSize(Source.Width(), Source.Height());
    // On an 8-bit screen with an optimized palette, a picture to be stretched is first resampled
    // in true colour at the box size. The optimized palette is then built from the stretched
    // pixels.
    FResample = Settings.Allow24BitStretch && Box != pictureSize && ScreenBits == 8 &&
                Settings.Palette8BitSys24BitGraphic == pOptimized252Sys16 && !Box.isEmpty();
    if (FResample) {
        FIntermediate = NewImage(Box, pf24Bit);
        FIntermediate->SetStretchMode(Settings.StretchMode);
        ++FStages;
    }
    // Palette choices look at the picture that will actually be reduced, which is the 24-bit
    // intermediate when there is one.
    const TPixelGraphic& intermediate = FIntermediate ? *FIntermediate : FSource;

    // With smFast or an empty box, the target keeps the picture's own size.
    const QSize targetSize = Settings.StretchMode != smFast && !Box.isEmpty() ? Box : pictureSize;
    if (ScreenBits < 8) {
        FTarget = NewImage(targetSize, pf4Bit);
        FTarget->SetPaletteIdent(pSys16);
    } else if (ScreenBits > 8) {
        FTarget = NewImage(targetSize, pf24Bit);
    } else {
        FTarget = NewImage(targetSize, pf8Bit);
        // The setting is chosen by the depth of the picture being reduced. A fixed palette is set
        // directly, and pSource copies an 8-bit-or-less palette.
        const TPaletteIdent wanted = intermediate.BitsPerPixel() == 24 ? Settings.Palette8BitSys24BitGraphic
                                                                       : Settings.Palette8BitSys8BitGraphic;
        if (FixedPalette(wanted)) {
            FTarget->SetPaletteIdent(wanted);
        } else if (wanted == pSource && intermediate.BitsPerPixel() <= 8) {
            FTarget->AssignPalette(intermediate);
        } else {
            // pOptimized252Sys16, or pSource for a true-colour picture that has no palette to use.
            FOptimize = true;
            ++FStages;
        }
    }
    // The options are applied before Work, so the later Copy into the target uses them.
    FTarget->SetStretchMode(Settings.StretchMode);
    FTarget->SetDither(Settings.Dither);
    FTarget->SetDitherErrorLimit(Settings.DitherErrorLimit);
    FTarget->SetDitherErrorLimitAuto(Settings.DitherErrorLimitAuto);
    FTarget->SetDitherErrorLimitSoft(Settings.DitherErrorLimitSoft);
    FTarget->SetRGBWeighting(Settings.RGBWeighting);
}

QSize TCreatePaintPGThread::TargetSize() const {
    return {FTarget->Width(), FTarget->Height()};
}

void TCreatePaintPGThread::Start(TWorkerThread& Thread) {
    // The task captures this job and Thread by reference, so both must outlive the run.
    Thread.Start([this, &Thread] { Execute(&Thread); });
}

void TCreatePaintPGThread::RunDirectly() {
    // With no thread there is no stopping and no progress, and the result is delivered before this
    // returns.
    Execute(nullptr);
}

void TCreatePaintPGThread::Execute(const TWorkerThread* Thread) {
    std::unique_ptr<TPixelGraphic> result;
    try {
        Work(Thread);
        result = std::move(FTarget);
    } catch (...) {
        // A failed preparation leaves the view's empty box; it must not end the program. The
        // null result tells the view not to try again for this picture.
    }
    // The intermediate is freed on every path; only the target is handed on.
    FIntermediate.reset();
    // A stopped job delivers nothing, not even a finished image.
    if (Thread && Thread->Terminated()) return;
    if (Thread) {
        // Across threads the event is posted and the queue takes it. Directly, it is sent and
        // handled at once, so it can live on the stack.
        QCoreApplication::postEvent(&FReceiver, new TImageReadyEvent(FGeneration, std::move(result)));
    } else {
        TImageReadyEvent event(FGeneration, std::move(result));
        QCoreApplication::sendEvent(&FReceiver, &event);
    }
}

void TCreatePaintPGThread::Work(const TWorkerThread* Thread) {
    // Both images report through one callback. A direct run has no thread and is never stopped.
    const auto progress = [this, Thread](TPixelGraphic&, int step, int max, bool& abort) {
        Progress(Thread, step, max, abort);
    };
    const auto stopped = [Thread] { return Thread && Thread->Terminated(); };
    FTarget->SetOnProgress(progress);
    if (FResample) {
        FIntermediate->SetOnProgress(progress);
        // This copy does the resampling to the box size.
        FIntermediate->Copy(FSource);
        ++FStage;
        if (stopped()) return;
    }
    const TPixelGraphic& intermediate = FIntermediate ? *FIntermediate : FSource;
    if (FOptimize) {
        CreateOptimizedPalette(*FTarget, intermediate, 252, true);
        ++FStage;
        if (stopped()) return;
    }
    // The palette map translates pixel by pixel with no scaling, so it is used only for an 8-bit
    // picture already at the target's size.
    if (FOptimize && intermediate.PixelFormat() == pf8Bit && intermediate.Width() == FTarget->Width() &&
        intermediate.Height() == FTarget->Height()) {
        FillThroughPaletteMap();
    } else {
        FTarget->Copy(intermediate);
    }
    ++FStage;
    // The target is handed on and outlives this job, whose pointer the callback holds.
    FTarget->SetOnProgress({});
}

// An 8-bit picture of the target's size needs no colour search per pixel: each of its palette
// entries is looked up once.
void TCreatePaintPGThread::FillThroughPaletteMap() {
    const TPixelGraphic& source = FIntermediate ? *FIntermediate : FSource;
    // An 8-bit pixel can hold any byte value, so every pixel indexes the 256-entry map. Entries
    // past the source's palette count stay 0.
    std::array<std::uint8_t, 256> map{};
    const bool cache = FTarget->UseColorCache();
    // The colour cache is switched off for these lookups, and its former setting is put back
    // afterwards.
    FTarget->SetUseColorCache(false);
    for (int i = 0; i < source.PaletteCount(); ++i)
        map[std::size_t(i)] = std::uint8_t(FTarget->GetNearestIndex(source.GetPaletteEntry(i)));
    FTarget->SetUseColorCache(cache);
    const int width = FTarget->Width();
    for (int y = 0; y < FTarget->Height(); ++y) {
        const std::uint8_t* in = source.ScanLine(y);
        std::uint8_t* out = FTarget->ScanLine(y);
        for (int x = 0; x < width; ++x) out[x] = map[in[x]];
        bool abort = false;
        // Progress is reported once per row, and the callback can ask to stop.
        if (FTarget->OnProgress()) FTarget->OnProgress()(*FTarget, y + 1, FTarget->Height(), abort);
        if (abort) return;
    }
}

void TCreatePaintPGThread::Progress(const TWorkerThread* Thread, int Step, int Max, bool& Abort) {
    if (!Thread) return;
    Abort = Thread->Terminated();
    const int percent = PercentOf(Step, Max);
    const long long interval = MillisecondsNow() / 50;
    // A report goes out only when both the percentage and the 50 ms slot have changed. For
    // example, calls at 10 ms and 40 ms share slot 0, so the second is dropped.
    if (percent == FLastPercent || interval == FLastInterval) return;
    FLastPercent = percent;
    FLastInterval = interval;
    QCoreApplication::postEvent(&FReceiver, new TProgressEvent(FGeneration, FStage, percent));
}

} // namespace pg::view
