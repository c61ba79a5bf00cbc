// The image view control and its picture box.
#include "pgraphic/view/PGImage.h"

#include "pgraphic/view/ProgressClock.h"
#include "pgraphic/view/ScreenDepth.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>

namespace pg::view {

namespace {

// The picture box is an image to assistive technology, named and described by its view.
class TAccessiblePicture : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    // Reports the box with the Graphic role and takes its name and description from the view, not
    // from the box widget.
    TAccessiblePicture(TPicBox& Box, const TPGImage& View)
        : QAccessibleWidget(&Box, QAccessible::Graphic), FView(View) {}

    QString text(QAccessible::Text Kind) const override {
        if (Kind == QAccessible::Name) return FView.accessibleName();
        if (Kind == QAccessible::Description) return FView.accessibleDescription();
        return QAccessibleWidget::text(Kind);
    }
    void* interface_cast(QAccessible::InterfaceType Kind) override {
        if (Kind == QAccessible::ImageInterface) return static_cast<QAccessibleImageInterface*>(this);
        return QAccessibleWidget::interface_cast(Kind);
    }
    QString imageDescription() const override { return text(QAccessible::Description); }
    QSize imageSize() const override { return widget()->size(); }
    QPoint imagePosition() const override { return widget()->mapToGlobal(QPoint(0, 0)); }

private:
    const TPGImage& FView;
};

// Any other class gets nullptr, so Qt keeps its default interface for it. The static_cast holds
// only because the class name matched TPicBox.
QAccessibleInterface* AccessiblePicture(const QString& ClassName, QObject* Object) {
    if (ClassName != QLatin1String(TPicBox::staticMetaObject.className())) return nullptr;
    auto* box = static_cast<TPicBox*>(Object);
    return new TAccessiblePicture(*box, box->Owner());
}

} // namespace

TPicBox::TPicBox(TPGImage& Owner) : QWidget(nullptr), FOwner(Owner) {
    // PaintBox covers the whole box on every paint, either with the image in Source mode or with
    // the fill colour, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The static initialiser installs the factory once per process, when the first box is made.
    static const bool described = (QAccessible::installFactory(AccessiblePicture), true);
    (void)described;
}

void TPicBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    FOwner.PaintBox(painter);
}

void TPicBox::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return;
    FPressed = true;
    // Global positions are used because the box itself moves under the mouse while it scrolls; a
    // box-relative position would drift.
    FDragStart = Event->globalPosition().toPoint();
    FScrollStart = {FOwner.horizontalScrollBar()->value(), FOwner.verticalScrollBar()->value()};
}

void TPicBox::mouseMoveEvent(QMouseEvent* Event) {
    // Dragging moves the view over a box larger than the visible area; with amNone the mouse only clicks.
    if (!FPressed || FOwner.ActionMode() == amNone) return;
    // Scroll values move against the drag, so the picture follows the mouse: dragging 30 pixels
    // right from scroll 100 sets 70. The scroll bars clamp the values to their range.
    const QPoint moved = Event->globalPosition().toPoint() - FDragStart;
    FOwner.horizontalScrollBar()->setValue(FScrollStart.x() - moved.x());
    FOwner.verticalScrollBar()->setValue(FScrollStart.y() - moved.y());
}

void TPicBox::mouseReleaseEvent(QMouseEvent* Event) {
    if (!FPressed || Event->button() != Qt::LeftButton) return;
    FPressed = false;
    // A press released outside the box emits no click. A drag that ends inside the box still emits
    // one.
    if (rect().contains(Event->position().toPoint())) emit Clicked();
}

TPGImage::TPGImage(QWidget* Parent)
    : QScrollArea(Parent), FPicBox(new TPicBox(*this)),
      FProgressClockBkColor(palette().color(QPalette::Button)),
      FProgressClockLineColor(palette().color(QPalette::Dark)),
      FPicBoxFrameColor(palette().color(QPalette::Dark)) {
    // Arrange sets the box size itself; the scroll area must not resize it to the viewport.
    setWidgetResizable(false);
    setWidget(FPicBox);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Window);
    // The box starts empty, so nothing is drawn until Arrange gives it a picture's size.
    FPicBox->resize(0, 0);
    connect(FPicBox, &TPicBox::Clicked, this, &TPGImage::PicBoxClicked);
    // Another screen may show fewer colours: the paint image is decided again.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::primaryScreenChanged, this, &TPGImage::DisplayChanged);
}

TPGImage::~TPGImage() {
    // The worker reads the picture and posts to this object: it ends before either goes.
    StopThread();
}

// The view keeps a new object filled by Assign from Graphic, never Graphic itself; a null Graphic
// clears the picture.
void TPGImage::SetPixelGraphic(const TPixelGraphic* Graphic) {
    std::unique_ptr<TPixelGraphic> copy;
    if (Graphic) {
        copy = std::make_unique<TPixelGraphic>();
        copy->Assign(Graphic);
    }
    TakePixelGraphic(std::move(copy));
}

void TPGImage::TakePixelGraphic(std::unique_ptr<TPixelGraphic> Graphic) {
    StopThread();
    // The old paint image survives only when keeping it is asked for and a thread is used, so the
    // earlier result stays on screen while the new one is made. Otherwise the box shows its
    // outline and clocks meanwhile.
    if (!(FKeepOldPaintPixelGraphic && FUseThread)) FPaintImage.reset();
    FPicture = std::move(Graphic);
    PictureChanged();
}

void TPGImage::PictureChanged() {
    // The running job reads the picture being replaced, so it is stopped before the failure flag
    // and the box are reset.
    StopThread();
    FPaintFailed = false;
    MarkOutdated();
    Arrange();
}

void TPGImage::MarkOutdated() {
    FOutdated = true;
    FPaintFailed = false;
    FPicBox->update();
}

// ZoomFactorChanged is emitted only on a change. Both scroll bars go back to 0 on every
// arrangement.
void TPGImage::Arrange() {
    const QSize picture = FPicture ? QSize(FPicture->Width(), FPicture->Height()) : QSize();
    const TBoxArrangement arrangement =
        ArrangePicBox(FStretch, picture, maximumViewportSize(), FZoomFactor, FCenter);
    if (arrangement.Zoom != FEffectiveZoom) {
        FEffectiveZoom = arrangement.Zoom;
        emit ZoomFactorChanged(FEffectiveZoom);
    }
    const QSize old = FPicBox->size();
    setAlignment(FCenter ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    FPicBox->resize(arrangement.Box.size());
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // A box of another size needs another paint image when the stretch mode resamples to it.
    if (old != arrangement.Box.size() && FSettings.StretchMode != smFast &&
        (FPaintImage || FWaitingForResult))
        MarkOutdated();
    viewport()->update();
    FPicBox->update();
}

void TPGImage::resizeEvent(QResizeEvent* Event) {
    QScrollArea::resizeEvent(Event);
    Arrange();
}

// The worker is stopped before the job it runs is freed. Raising the generation makes every event
// that job already posted stale.
void TPGImage::StopThread() {
    FThread.Stop();
    FJob.reset();
    FWaitingForResult = false;
    // Whatever the stopped job already posted belongs to an earlier generation and is dropped.
    ++FGeneration;
}

// Runs at the start of every paint and sets FNeeded, which PaintBox uses to choose between the
// paint image and the picture. An empty picture or box needs nothing.
void TPGImage::UpdatePaintImage() {
    const QSize box = FPicBox->size();
    if (!FPicture || FPicture->GetEmpty() || box.isEmpty()) {
        FNeeded = false;
        return;
    }
    const int bits = ScreenBitsPerPixel();
    FNeeded = PaintImageNeeded(bits, *FPicture, box, FSettings, FOutdated);
    const bool keepOld = FKeepOldPaintPixelGraphic && FUseThread;
    // A paint image is dropped when it is no longer needed, or when it is outdated and may not be
    // kept while its successor is made.
    if (FPaintImage && (!FNeeded || (FOutdated && !keepOld))) {
        StopThread();
        FPaintImage.reset();
    }
    if (!FNeeded) {
        if (FWaitingForResult) StopThread();
        FOutdated = false;
        return;
    }
    // After a failure no new job starts on each paint; only MarkOutdated or PictureChanged clear
    // the flag and allow another try.
    if (FPaintFailed) return;
    // A job starts when the state changed, or when there is neither an image nor a pending result.
    if (FOutdated || (!FPaintImage && !FWaitingForResult)) PreparePaintImage();
}

// The clock restarts at the first stage and 0 percent. FOutdated is cleared before the job starts,
// so a change made while it runs makes the next paint start another job.
void TPGImage::PreparePaintImage() {
    StopThread();
    FClock = 1;
    FStages = 1;
    FPercent = 0;
    FOutdated = false;
    try {
        // The generation passed is the one StopThread just raised, so only this job's events are
        // accepted.
        FJob = std::make_unique<TCreatePaintPGThread>(*FPicture, FPicBox->size(), ScreenBitsPerPixel(),
                                                      FSettings, *this, FGeneration);
        FStages = FJob->Stages();
        // Set before the job runs: RunDirectly sends its result during the call, and ReceiveImage
        // drops any result that arrives while nothing is awaited.
        FWaitingForResult = true;
        if (FUseThread) {
            FJob->Start(FThread);
        } else {
            FJob->RunDirectly();
        }
    } catch (const std::exception&) {
        // The control then shows its empty box.
        FJob.reset();
        FWaitingForResult = false;
        FPaintFailed = true;
    }
}

void TPGImage::ReceiveImage(TImageReadyEvent& Event) {
    // Results of stopped jobs, and results that arrive when none is awaited, are dropped. Their
    // images are freed with the event.
    if (Event.Generation() != FGeneration || !FWaitingForResult) return;
    FWaitingForResult = false;
    std::unique_ptr<TPixelGraphic> image = Event.TakeImage();
    if (!image) {
        FPaintFailed = true;
    } else if (FSettings.ReduceOnLoad) {
        FPaintImage.reset();
        FPicture = std::move(image);
    } else {
        FPaintImage = std::move(image);
    }
    FPicBox->update();
}

bool TPGImage::event(QEvent* Event) {
    if (Event->type() == kImageReadyEvent) {
        ReceiveImage(static_cast<TImageReadyEvent&>(*Event));
        // Both view events are consumed here whatever their generation, so they never reach
        // QScrollArea.
        return true;
    }
    if (Event->type() == kProgressEvent) {
        const auto& progress = static_cast<const TProgressEvent&>(*Event);
        if (progress.Generation() == FGeneration) {
            FClock = progress.Clock();
            FPercent = progress.Percent();
            if (FProgressClockVisible) FPicBox->update();
        }
        return true;
    }
    return QScrollArea::event(Event);
}

bool TPGImage::viewportEvent(QEvent* Event) {
    if (Event->type() == QEvent::MouseButtonPress) {
        // Clicks on the viewport around the box are tracked here. A press that is not the left
        // button clears the flag, so its release emits nothing.
        FViewportPressed = static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton;
    } else if (Event->type() == QEvent::MouseButtonRelease && FViewportPressed) {
        FViewportPressed = false;
        if (viewport()->rect().contains(static_cast<QMouseEvent*>(Event)->position().toPoint()))
            emit Clicked();
    }
    return QScrollArea::viewportEvent(Event);
}

void TPGImage::PaintBox(QPainter& Painter) {
    UpdatePaintImage();
    const QRect box = FPicBox->rect();
    // While a needed paint image is not ready, the image is null and the box falls back to its
    // outline, even though the picture exists.
    TPixelGraphic* image = FNeeded ? FPaintImage.get() : FPicture.get();
    if (image && !image->GetEmpty()) {
        // Source mode replaces the pixels under the box instead of blending with them, since the
        // box is opaque.
        StretchDrawToDC(Painter, box, *image, FScreen, QPainter::CompositionMode_Source);
        return;
    }
    // Nothing to show yet: the box's outline and, while the picture is prepared, the clocks.
    Painter.fillRect(box, Color());
    Painter.setPen(FPicBoxFrameColor);
    Painter.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel on the right and bottom so that the one-pixel outline
    // lies inside the box.
    Painter.drawRect(box.adjusted(0, 0, -1, -1));
    if (FProgressClockVisible && FWaitingForResult)
        for (const QPoint& at : ClockPlaces(box, FProgress5Clocks))
            DrawProgressClock(Painter, at, FClock, FPercent, FProgressClockBkColor, FProgressClockLineColor);
}

bool TPGImage::Preparing() const {
    return FWaitingForResult;
}

void TPGImage::DisplayChanged() {
    MarkOutdated();
}

void TPGImage::SetStretch(TStretch Value) {
    FStretch = Value;
    Arrange();
}

// Settings that shape the paint image only mark it outdated; the next paint decides whether a new
// one is made. Settings that change the box size call Arrange instead.
void TPGImage::SetStretchMode(TStretchMode Value) {
    FSettings.StretchMode = Value;
    MarkOutdated();
}

void TPGImage::SetPalette8BitSys24BitGraphic(TPaletteIdent Value) {
    FSettings.Palette8BitSys24BitGraphic = Value;
    MarkOutdated();
}

void TPGImage::SetPalette8BitSys8BitGraphic(TPaletteIdent Value) {
    FSettings.Palette8BitSys8BitGraphic = Value;
    MarkOutdated();
}

void TPGImage::SetAllow24BitStretch(bool Value) {
    FSettings.Allow24BitStretch = Value;
    MarkOutdated();
}

void TPGImage::SetReduceOnLoad(bool Value) {
    FSettings.ReduceOnLoad = Value;
    MarkOutdated();
}

void TPGImage::SetDither(bool Value) {
    FSettings.Dither = Value;
    MarkOutdated();
}

// Display-only settings just repaint; no job is started or stopped.
void TPGImage::SetProgressClockVisible(bool Value) {
    FProgressClockVisible = Value;
    FPicBox->update();
}

void TPGImage::SetProgress5Clocks(bool Value) {
    FProgress5Clocks = Value;
    FPicBox->update();
}

void TPGImage::SetProgressClockBkColor(QColor Value) {
    FProgressClockBkColor = Value;
    FPicBox->update();
}

void TPGImage::SetProgressClockLineColor(QColor Value) {
    FProgressClockLineColor = Value;
    FPicBox->update();
}

void TPGImage::SetPicBoxFrameColor(QColor Value) {
    FPicBoxFrameColor = Value;
    FPicBox->update();
}

QColor TPGImage::Color() const {
    return viewport()->palette().color(QPalette::Window);
}

// The colour is kept in the viewport's palette, so the area around the box and the empty box share
// one colour.
void TPGImage::SetColor(QColor Value) {
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, Value);
    viewport()->setPalette(palette);
    FPicBox->update();
}

void TPGImage::SetZoomFactor(double Value) {
    FZoomFactor = Value;
    Arrange();
}

void TPGImage::SetCenter(bool Value) {
    FCenter = Value;
    Arrange();
}

void TPGImage::SetBorder(bool Value) {
    // The frame changes the viewport's size, so the box is arranged again.
    setFrameShape(Value ? QFrame::StyledPanel : QFrame::NoFrame);
    Arrange();
}

} // namespace pg::view
