// Loading and preparing the open dialog's preview.
#include "pgraphic/view/PreviewThread.h"

#include "pgraphic/OptimizedPalette.h"

#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace pg::view {
namespace {

long long MillisecondsNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int RoundEven(double value) {
    return int(std::nearbyint(value));
}

} // namespace

// For example, a 400 x 300 picture in a 200 x 200 interior: 200/200 = 1 is not above 1.333, so the
// height becomes round(200 / 1.333) = 150, giving 200 x 150. A picture that fits is returned
// unchanged, and an empty size on either side gives an empty result.
QSize FitPreview(QSize Picture, QSize Interior) {
    if (Picture.isEmpty() || Interior.isEmpty()) return {};
    if (Picture.width() <= Interior.width() && Picture.height() <= Interior.height()) return Picture;
    const double ratio = double(Picture.width()) / Picture.height();
    int width = Interior.width();
    int height = Interior.height();
    if (double(Interior.width()) / Interior.height() > ratio) {
        width = RoundEven(height * ratio);
    } else {
        height = RoundEven(width / ratio);
    }
    // The result is never below 1 pixel and never larger than the picture.
    return {std::clamp(width, 1, Picture.width()), std::clamp(height, 1, Picture.height())};
}

// Only stores the request; all loading happens in the task Start runs.
TCreateOpenSaveDialogPaintPGThread::TCreateOpenSaveDialogPaintPGThread(std::string Path, QSize Interior,
                                                                       QSize Shown,
                                                                       const TPreviewSettings& Settings,
                                                                       int ScreenBits, QObject& Receiver,
                                                                       unsigned Generation)
    : FPath(std::move(Path)), FInterior(Interior), FShown(Shown), FSettings(Settings),
      FScreenBits(ScreenBits), FReceiver(Receiver), FGeneration(Generation) {}

void TCreateOpenSaveDialogPaintPGThread::Start(TWorkerThread& Thread) {
    Thread.Start([this, &Thread] {
        std::unique_ptr<TPixelGraphic> image;
        try {
            image = Work(Thread);
            // The dialog keeps the image after this job is gone.
            if (image) image->SetOnProgress({});
        } catch (...) {
            // A file that cannot be read simply has no preview.
            image.reset();
        }
        // After a stop nothing is posted, so a superseded request leaves no image behind.
        if (Thread.Terminated()) return;
        QCoreApplication::postEvent(&FReceiver, new TImageReadyEvent(FGeneration, std::move(image)));
    });
}

// Every image made here reports its progress through this job.
std::unique_ptr<TPixelGraphic> TCreateOpenSaveDialogPaintPGThread::NextImage(const TWorkerThread& Thread) {
    auto image = std::make_unique<TPixelGraphic>();
    image->SetOnProgress([this, &Thread](TPixelGraphic&, int step, int max, bool& abort) {
        Progress(Thread, step, max, abort);
    });
    return image;
}

// Returns null for a path that is not a regular file or cannot be checked, for an empty load, and
// after a stop.
std::unique_ptr<TPixelGraphic> TCreateOpenSaveDialogPaintPGThread::Work(const TWorkerThread& Thread) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(FPath, error)) return nullptr;
    auto image = NextImage(Thread);
    image->SetReadWarningAction(pgwaIgnore);
    image->SetFastJPEGDecode(true);
    // A known shown size is passed to the loader before reading.
    if (!FShown.isEmpty()) image->SetShownSize(FShown.width(), FShown.height());
    image->LoadFromFile(FPath, FCodecSettings);
    if (Thread.Terminated() || image->GetEmpty()) return nullptr;

    // The picture is shrunk to the interior in true colour first, so any palette is built from the
    // shrunk pixels.
    const QSize fitted = FitPreview({image->Width(), image->Height()}, FInterior);
    if (fitted != QSize(image->Width(), image->Height()) && !fitted.isEmpty()) {
        auto shrunk = NextImage(Thread);
        shrunk->SetSize(fitted.width(), fitted.height(), pf24Bit);
        shrunk->SetStretchMode(FSettings.StretchMode);
        shrunk->Copy(*image);
        ++FStage;
        image = std::move(shrunk);
        if (Thread.Terminated()) return nullptr;
    }
    // Screens deeper than 8 bits get the image without reduction.
    if (FScreenBits > 8) return image;

    auto reduced = NextImage(Thread);
    if (FScreenBits < 8) {
        reduced->SetSize(image->Width(), image->Height(), pf4Bit);
        reduced->SetPaletteIdent(pSys16);
    } else {
        reduced->SetSize(image->Width(), image->Height(), pf8Bit);
        const bool trueColor = image->BitsPerPixel() == 24;
        const TPaletteIdent wanted =
            trueColor ? FSettings.Palette8BitSys24BitGraphic : FSettings.Palette8BitSys8BitGraphic;
        // The palette is chosen as in the paint job. Without a same-size palette map, every
        // reduction goes through Copy.
        if (wanted >= pBlackWhite && wanted <= pSpecial252) {
            reduced->SetPaletteIdent(wanted);
        } else if (wanted == pSource && !trueColor) {
            reduced->AssignPalette(*image);
        } else {
            CreateOptimizedPalette(*reduced, *image, 252, true);
            ++FStage;
        }
    }
    reduced->Copy(*image);
    // FStage counts the finished stages carried in each progress event.
    ++FStage;
    if (Thread.Terminated()) return nullptr;
    return reduced;
}

void TCreateOpenSaveDialogPaintPGThread::Progress(const TWorkerThread& Thread, int Step, int Max,
                                                  bool& Abort) {
    Abort = Thread.Terminated();
    const int percent = PercentOf(Step, Max);
    const long long interval = MillisecondsNow() / 100;
    // A repeated percentage is never sent. Within one 100 ms slot, a report still goes out when
    // the percentage enters a new band of 16. For example, 15 to 16 gives bands 0 and 1, so it is
    // sent.
    if (percent == FLastPercent || (interval == FLastInterval && percent / 16 == FLastPercent / 16)) return;
    FLastPercent = percent;
    FLastInterval = interval;
    QCoreApplication::postEvent(&FReceiver, new TProgressEvent(FGeneration, FStage, percent));
}

} // namespace pg::view
