// The open dialog's preview: how a picture fits the preview box, and the thread that loads it.
#pragma once

#include "pgraphic/view/WorkerThread.h"

#include <QObject>
#include <QSize>
#include <string>

namespace pg::view {

// The size a picture is shown at in a preview interior: shrunk with its aspect ratio kept when it
// is larger (each side rounded half to even, at least 1), never enlarged.
QSize FitPreview(QSize Picture, QSize Interior);

struct TPreviewSettings {
    TStretchMode StretchMode = smPrecise;
    TPaletteIdent Palette8BitSys24BitGraphic = pOptimized252Sys16;
    TPaletteIdent Palette8BitSys8BitGraphic = pOptimized252Sys16;
};

// Loads a file for the preview, shrinks it to the interior and reduces it to what the screen
// shows; posts progress and the finished image (null when the file could not be shown) to the
// receiver, tagged with the job's generation. Sizes are in device pixels; Shown is the size the
// picture will be shown at, which a reader may decode to instead of reading the whole picture.
class TCreateOpenSaveDialogPaintPGThread {
public:
    TCreateOpenSaveDialogPaintPGThread(std::string Path, QSize Interior, QSize Shown,
                                       const TPreviewSettings& Settings, int ScreenBits, QObject& Receiver,
                                       unsigned Generation);
    TCreateOpenSaveDialogPaintPGThread(const TCreateOpenSaveDialogPaintPGThread&) = delete;
    TCreateOpenSaveDialogPaintPGThread& operator=(const TCreateOpenSaveDialogPaintPGThread&) = delete;

    void Start(TWorkerThread& Thread);

private:
    std::unique_ptr<TPixelGraphic> Work(const TWorkerThread& Thread);
    std::unique_ptr<TPixelGraphic> NextImage(const TWorkerThread& Thread);
    void Progress(const TWorkerThread& Thread, int Step, int Max, bool& Abort);

    std::string FPath;
    QSize FInterior;
    QSize FShown;
    TPreviewSettings FSettings;
    // Taken where the job is made, so that the worker never reads the library-wide variables.
    TCodecSettings FCodecSettings = TCodecSettings::Defaults();
    int FScreenBits;
    QObject& FReceiver;
    unsigned FGeneration;
    int FStage = 1;
    int FLastPercent = 0;
    long long FLastInterval = -1;
};

} // namespace pg::view
