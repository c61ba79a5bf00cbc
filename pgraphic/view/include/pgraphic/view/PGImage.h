// TPGImage: a scroll area that shows its own copy of an image in an inner picture box, preparing a
// screen copy on a worker thread where the display needs one and showing progress clocks meanwhile.
// Assistive technology sees the picture box as an image with the view's accessible name and
// description.
#pragma once

#include "pgraphic/view/BoxArrangement.h"
#include "pgraphic/view/PaintThread.h"
#include "pgraphic/view/ScreenDraw.h"

#include <QScrollArea>

namespace pg::view {

enum TActionMode {
    amMoveImage,
    amMoveResizeCreateSelection,
    amMoveSelection,
    amMoveSelectionMoveImage,
    amNone,
};

class TPGImage;

// The inner box the picture is drawn into; its size and place follow the view's Stretch.
class TPicBox : public QWidget {
    Q_OBJECT
public:
    explicit TPicBox(TPGImage& Owner);
    const TPGImage& Owner() const { return FOwner; }

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    TPGImage& FOwner;
    bool FPressed = false;
    QPoint FDragStart;
    QPoint FScrollStart;
};

class TPGImage : public QScrollArea {
    Q_OBJECT
public:
    explicit TPGImage(QWidget* Parent = nullptr);
    ~TPGImage() override;

    // Shows a copy of Graphic, or nothing for null. The caller keeps its image and may change or
    // free it at once.
    void SetPixelGraphic(const TPixelGraphic* Graphic);
    // Shows Graphic, which the control takes over: a picture read only to be shown needs no copy.
    void TakePixelGraphic(std::unique_ptr<TPixelGraphic> Graphic);
    const TPixelGraphic* PixelGraphic() const { return FPicture.get(); }
    // The copy prepared for the screen, while there is one.
    const TPixelGraphic* PaintPixelGraphic() const { return FPaintImage.get(); }

    TStretch Stretch() const { return FStretch; }
    void SetStretch(TStretch Value);
    TStretchMode StretchMode() const { return FSettings.StretchMode; }
    void SetStretchMode(TStretchMode Value);
    TPaletteIdent Palette8BitSys24BitGraphic() const { return FSettings.Palette8BitSys24BitGraphic; }
    void SetPalette8BitSys24BitGraphic(TPaletteIdent Value);
    TPaletteIdent Palette8BitSys8BitGraphic() const { return FSettings.Palette8BitSys8BitGraphic; }
    void SetPalette8BitSys8BitGraphic(TPaletteIdent Value);
    bool Allow24BitStretch() const { return FSettings.Allow24BitStretch; }
    void SetAllow24BitStretch(bool Value);
    bool ReduceOnLoad() const { return FSettings.ReduceOnLoad; }
    void SetReduceOnLoad(bool Value);
    bool UseThread() const { return FUseThread; }
    void SetUseThread(bool Value) { FUseThread = Value; }
    bool KeepOldPaintPixelGraphic() const { return FKeepOldPaintPixelGraphic; }
    void SetKeepOldPaintPixelGraphic(bool Value) { FKeepOldPaintPixelGraphic = Value; }
    bool ProgressClockVisible() const { return FProgressClockVisible; }
    void SetProgressClockVisible(bool Value);
    bool Progress5Clocks() const { return FProgress5Clocks; }
    void SetProgress5Clocks(bool Value);
    QColor ProgressClockBkColor() const { return FProgressClockBkColor; }
    void SetProgressClockBkColor(QColor Value);
    QColor ProgressClockLineColor() const { return FProgressClockLineColor; }
    void SetProgressClockLineColor(QColor Value);
    QColor PicBoxFrameColor() const { return FPicBoxFrameColor; }
    void SetPicBoxFrameColor(QColor Value);
    // The colour of the area the box leaves uncovered.
    QColor Color() const;
    void SetColor(QColor Value);
    void SetDither(bool Value);
    TActionMode ActionMode() const { return FActionMode; }
    void SetActionMode(TActionMode Value) { FActionMode = Value; }
    double ZoomFactor() const { return FZoomFactor; }
    void SetZoomFactor(double Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    // A frame around the control, or none (the forms show their pictures without one).
    void SetBorder(bool Value);

    TPicBox& PicBox() { return *FPicBox; }
    // Whether a paint image is being prepared (until its result has arrived).
    bool Preparing() const;
    // Whether the worker thread is still at its work.
    bool PaintThreadRunning() const { return FThread.Running(); }
    // The display's depth or palette changed: the paint image is prepared again.
    void DisplayChanged();

signals:
    // A click on the control outside the picture box.
    void Clicked();
    // A click on the picture box.
    void PicBoxClicked();
    void ZoomFactorChanged(double Zoom);

protected:
    bool event(QEvent* Event) override;
    bool viewportEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    friend class TPicBox;

    void PaintBox(QPainter& Painter);
    void PictureChanged();
    void Arrange();
    void UpdatePaintImage();
    void PreparePaintImage();
    void StopThread();
    void MarkOutdated();
    void ReceiveImage(TImageReadyEvent& Event);

    std::unique_ptr<TPixelGraphic> FPicture;
    std::unique_ptr<TPixelGraphic> FPaintImage;
    TPicBox* FPicBox;
    TWorkerThread FThread;
    std::unique_ptr<TCreatePaintPGThread> FJob;
    unsigned FGeneration = 0;
    bool FOutdated = false;
    bool FNeeded = false;
    bool FWaitingForResult = false;
    bool FPaintFailed = false;
    int FClock = 1;
    int FStages = 1;
    int FPercent = 0;
    TScreenBitmap FScreen;

    TStretch FStretch = sNeverKAR;
    TPaintSettings FSettings;
    bool FUseThread = true;
    bool FKeepOldPaintPixelGraphic = false;
    bool FProgressClockVisible = true;
    bool FProgress5Clocks = true;
    QColor FProgressClockBkColor;
    QColor FProgressClockLineColor;
    QColor FPicBoxFrameColor;
    TActionMode FActionMode = amMoveImage;
    double FZoomFactor = 1.0;
    double FEffectiveZoom = 1.0;
    bool FCenter = false;
    bool FViewportPressed = false;
};

} // namespace pg::view
