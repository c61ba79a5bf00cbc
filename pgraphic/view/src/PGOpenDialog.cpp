// The picture open dialog with its preview and information panels.
#include "pgraphic/view/PGOpenDialog.h"

#include "pgraphic/Messages.h"
#include "pgraphic/view/DialogFilter.h"
#include "pgraphic/view/ProgressClock.h"
#include "pgraphic/view/ScreenDepth.h"
#include "pgraphic/view/ScreenDraw.h"
#include "platform/MessageBox.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace pg::view {
namespace {

// Two one-pixel frame lines on each side, as drawn by PaintPreview.
constexpr int kPreviewInset = 2; // the sunken frame on each side
const QSize kPreviewBoxSize(180, 172);
const QSize kInfoBoxSize(180, 64);
// Room for the file list beside the panels, where the screen has it.
const QSize kDefaultSize(920, 480);

} // namespace

class TPGOpenDialog::TPreviewBox : public QWidget {
public:
    explicit TPreviewBox(TPGOpenDialog& Owner) : FOwner(Owner) {
        setFixedSize(kPreviewBoxSize);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FOwner.PaintPreview(painter);
    }

private:
    TPGOpenDialog& FOwner;
};

class TPGOpenDialog::TInfoBox : public QWidget {
public:
    explicit TInfoBox(TPGOpenDialog& Owner) : FOwner(Owner) { setFixedSize(kInfoBoxSize); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FOwner.PaintInfo(painter);
    }

private:
    TPGOpenDialog& FOwner;
};

TPGOpenDialog::TPGOpenDialog(QWidget* Parent)
    : QFileDialog(Parent), FProgressClockBkColor(palette().color(QPalette::Button)),
      FProgressClockLineColor(palette().color(QPalette::Dark)), FPreviewBox(new TPreviewBox(*this)),
      FInfoBox(new TInfoBox(*this)) {
    // The desktop's own dialog could not take the panels.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    ApplyOptions();

    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(FPreviewBox);
    column->addWidget(FInfoBox);
    column->addStretch();
    // The non-native dialog lays itself out in a grid; the panel is placed in a new column of row
    // 1, one cell high. Any other layout just gets the panel appended.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // Beside the file list, the dialog's second row.
        grid->addWidget(panel, 1, grid->columnCount(), 1, 1);
    } else {
        layout()->addWidget(panel);
    }

    // The dialog's own size hint is kept when it is larger than the default.
    resize(sizeHint().expandedTo(kDefaultSize));
    // The name takes what the other columns leave; they always show their whole text. Where the
    // dialog is narrow (a scaled small screen) the list scrolls rather than hide the names.
    if (auto* details = findChild<QTreeView*>("treeView")) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        // Each column is at least 16 average characters wide; column 0 alone stretches.
        header->setMinimumSectionSize(fontMetrics().averageCharWidth() * 16);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }

    // Each selection restarts this single-shot timer, so while the selection moves quickly only a
    // file that stays selected for 150 ms is loaded.
    FTimer.setSingleShot(true);
    FTimer.setInterval(150);
    connect(&FTimer, &QTimer::timeout, this, &TPGOpenDialog::StartPreview);
    connect(this, &QFileDialog::currentChanged, this, &TPGOpenDialog::SelectionChanged);
    // The filter is built from the readers known at construction; Execute builds it again when
    // FUseDefaultFilter is set.
    SetFilter(BuildReaderFilter(FileFormatReaders()));
}

TPGOpenDialog::~TPGOpenDialog() {
    FTimer.stop();
    // The preview thread posts to this object: it ends first.
    StopThread();
}

bool TPGOpenDialog::Execute() {
    // Information from an earlier run is cleared before the dialog shows.
    FInfoValid = false;
    FInfo = {};
    if (FUseDefaultFilter) SetFilter(BuildReaderFilter(FileFormatReaders()));
    return exec() == QDialog::Accepted;
}

QString TPGOpenDialog::FileName() const {
    const QStringList files = selectedFiles();
    // When selectedFiles is empty, the path last reported by currentChanged is returned instead.
    return files.isEmpty() ? FSelected : files.front();
}

void TPGOpenDialog::SetOptions(TOpenOptions Value) {
    // The message appears each time ofShareAware is left out; the option is then added, so
    // FOptions always contains it.
    if (!Value.contains(ofShareAware)) {
        platform::ShowMessageBox(
            {.Caption = QGuiApplication::applicationDisplayName().toStdString(),
             .Text = "TPGOpenDialog.Options and TPGSaveDialog.Options must include ofShareAware!",
             .Type = platform::TMsgDlgType::mtCustom});
        Value.insert(ofShareAware);
    }
    FOptions = std::move(Value);
    ApplyOptions();
}

void TPGOpenDialog::ApplyOptions() {
    // Multi-select chooses between one or several existing files; DontResolveSymlinks follows
    // ofNoDereferenceLinks.
    setFileMode(FOptions.contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                      : QFileDialog::ExistingFile);
    setOption(QFileDialog::DontResolveSymlinks, FOptions.contains(ofNoDereferenceLinks));
}

void TPGOpenDialog::SetFilter(std::string Value) {
    FFilter = std::move(Value);
    setNameFilters(QtNameFilters(FFilter));
}

void TPGOpenDialog::SetShowInfo(bool Value) {
    FShowInfo = Value;
    FInfoBox->update();
}

void TPGOpenDialog::StopThread() {
    FThread.Stop();
    FJob.reset();
    FWaiting = false;
    FHasProgress = false;
    // A result the stopped thread already posted is recognised as stale and dropped.
    ++FGeneration;
}

void TPGOpenDialog::SelectionChanged(const QString& Path) {
    FTimer.stop();
    StopThread();
    // The preview and the information are cleared at once, so during the 150 ms wait the panels
    // never show the previous file.
    FPreview.reset();
    FInfoValid = false;
    FSelected = Path;
    FPreviewBox->update();
    FInfoBox->update();
    FTimer.start();
}

// Runs when the timer fires. The file information is read here on the GUI thread; only loading and
// reducing the picture run on the worker.
void TPGOpenDialog::StartPreview() {
    FPreview.reset();
    StopThread();
    const QFileInfo file(FSelected);
    // Only plain files are read: opening a pipe or a device here would hang the dialog.
    FInfo = {};
    FInfoValid = file.isFile() && GetImageInfo(file.absoluteFilePath().toStdString(), 0, FInfo);
    FPreviewBox->update();
    FInfoBox->update();
    if (!FInfoValid) return;
    // Prepared for the screen's own pixels, so that a scaled screen shows it sharp.
    const QSize interior = (QSizeF(PreviewInterior()) * FPreviewBox->devicePixelRatio()).toSize();
    FJob = std::make_unique<TCreateOpenSaveDialogPaintPGThread>(
        file.absoluteFilePath().toStdString(), interior, FitPreview({FInfo.Width, FInfo.Height}, interior),
        FSettings, ScreenBitsPerPixel(), *this, FGeneration);
    // The stale-result check in event accepts a result only while this flag is set.
    FWaiting = true;
    FJob->Start(FThread);
}

bool TPGOpenDialog::event(QEvent* Event) {
    if (Event->type() == kImageReadyEvent) {
        auto& ready = static_cast<TImageReadyEvent&>(*Event);
        // A matching result is taken from the event; a stale one stays in it and is freed with the
        // event. A null image (a failed load) leaves the preview empty.
        if (ready.Generation() == FGeneration && FWaiting) {
            FWaiting = false;
            FPreview = ready.TakeImage();
            FPreviewBox->update();
        }
        return true;
    }
    if (Event->type() == kProgressEvent) {
        const auto& progress = static_cast<const TProgressEvent&>(*Event);
        if (progress.Generation() == FGeneration && FWaiting) {
            // The clock appears only after the first progress event of the current job, so a quick
            // load never flashes it.
            FHasProgress = true;
            FClock = progress.Clock();
            FPercent = progress.Percent();
            if (FProgressClockVisible) FPreviewBox->update();
        }
        return true;
    }
    return QFileDialog::event(Event);
}

void TPGOpenDialog::showEvent(QShowEvent* Event) {
    // The dialog is placed and sized as soon as it is shown, then again 100 ms later.
    QFileDialog::showEvent(Event);
    PlaceOnScreen();
    FitSidebar();
    // The window manager's frame is known only once the dialog is shown.
    QTimer::singleShot(100, this, [this] {
        PlaceOnScreen();
        FitSidebar();
    });
    // A file chosen before the dialog opened is previewed as if it had just been selected.
    const QStringList files = selectedFiles();
    // The isFile check keeps folders and special files out, as in StartPreview.
    if (!files.isEmpty() && files.front() != FSelected && QFileInfo(files.front()).isFile())
        SelectionChanged(files.front());
}

void TPGOpenDialog::FitSidebar() {
    // The places list gets the width its names need, whatever width another dialog left behind.
    auto* splitter = findChild<QSplitter*>("splitter");
    auto* sidebar = findChild<QListView*>("sidebar");
    if (!splitter || !sidebar || splitter->count() < 2) return;
    // The width is the widest place name plus both frames and a vertical scroll bar.
    const int width = static_cast<QAbstractItemView*>(sidebar)->sizeHintForColumn(0) +
                      2 * sidebar->frameWidth() + sidebar->verticalScrollBar()->sizeHint().width();
    const int total = splitter->width() - splitter->handleWidth();
    // The width is applied only when the splitter is more than twice as wide, so the file list
    // keeps at least half. With a width of 150 and 800 in total, the sizes become 150 and 650.
    if (total > 2 * width) splitter->setSizes({width, total - width});
}

void TPGOpenDialog::PlaceOnScreen() {
    const QScreen* screen = this->screen();
    if (!screen || !isVisible()) return;
    // Centred across, a third of the free height above, and never larger than the free area.
    const QRect area = screen->availableGeometry();
    const QSize frameExtra = frameGeometry().size() - size();
    // The frame is kept inside the free area but never below the minimum size.
    const QSize fitted = size().boundedTo(area.size() - frameExtra).expandedTo(minimumSize());
    if (fitted != size()) resize(fitted);
    const QSize frame = fitted + frameExtra;
    // An area 1000 high with a 700-high frame puts the top 100 below the area's top, a third of
    // the free 300.
    move(area.left() + std::max(0, (area.width() - frame.width()) / 2),
         area.top() + std::max(0, (area.height() - frame.height()) / 3));
}

QSize TPGOpenDialog::PreviewInterior() const {
    // 180 x 172 less the inset on both sides gives 176 x 168 logical pixels.
    return FPreviewBox->size() - QSize(2 * kPreviewInset, 2 * kPreviewInset);
}

void TPGOpenDialog::PaintPreview(QPainter& Painter) {
    const QRect box = FPreviewBox->rect();
    const QPalette& colors = palette();
    const QColor face = colors.color(QPalette::Button);
    // A sunken frame: shadow and black above and left, white and face colour below and right.
    Painter.fillRect(box, face);
    const auto frame = [&](QRect r, QColor topLeft, QColor bottomRight) {
        Painter.setPen(topLeft);
        Painter.drawLine(r.topLeft(), r.topRight());
        Painter.drawLine(r.topLeft(), r.bottomLeft());
        Painter.setPen(bottomRight);
        Painter.drawLine(r.bottomLeft(), r.bottomRight());
        Painter.drawLine(r.topRight(), r.bottomRight());
    };
    // The outer lines are dark and white and the inner lines black and the face colour, which
    // gives two lines on each side.
    frame(box, colors.color(QPalette::Dark), Qt::white);
    frame(box.adjusted(1, 1, -1, -1), Qt::black, face);

    const QRect interior = box.adjusted(kPreviewInset, kPreviewInset, -kPreviewInset, -kPreviewInset);
    if (FPreview && !FPreview->GetEmpty()) {
        // The image was made in device pixels and is fitted back to the logical interior. At ratio
        // 1.5, 264 x 132 becomes 176 x 88, which Draw fills with 264 x 132 device pixels, one
        // image pixel each.
        const QSize size = FitPreview({FPreview->Width(), FPreview->Height()}, interior.size());
        // Integer halving centres the image, putting any odd pixel on the right or bottom.
        const QRect target(interior.left() + (interior.width() - size.width()) / 2,
                           interior.top() + (interior.height() - size.height()) / 2, size.width(),
                           size.height());
        Draw(Painter, target, *FPreview);
    } else if (FWaiting && FHasProgress && FProgressClockVisible) {
        // 7 is half of the 15-pixel clock rounded down. For the 180 x 172 box, QRect::center is
        // (89, 85), so the clock starts at (82, 78) and covers 82 to 96 across.
        const QPoint at = box.center() - QPoint(7, 7);
        Painter.fillRect(QRect(at, QSize(kClockSize, kClockSize)), face);
        DrawProgressClock(Painter, at, FClock, FPercent, FProgressClockBkColor, FProgressClockLineColor);
    }
}

QStringList TPGOpenDialog::InfoLines() const {
    QStringList lines;
    // Invalid information gives no lines, and PaintInfo then draws nothing.
    if (!FInfoValid) return lines;
    // Description, sub-format and details each take a line only when they are not empty.
    for (const std::string* text : {&FInfo.Description, &FInfo.SubFormat, &FInfo.Details})
        if (!text->empty()) lines.append(QString::fromStdString(*text));
    QString size = QStringLiteral("%1x%2x%3 %4 %5")
                       .arg(FInfo.Width)
                       .arg(FInfo.Height)
                       .arg(QString::fromStdString(FInfo.Colors))
                       .arg(FInfo.BitsPerPixel)
                       .arg(QString::fromStdString(PGMessage(msg::Bit)));
    // The image count is appended only for files holding more than one image.
    if (FInfo.ImageCount > 1) size += QStringLiteral(", %1").arg(FInfo.ImageCount);
    lines.append(size);
    return lines;
}

void TPGOpenDialog::PaintInfo(QPainter& Painter) {
    if (!FShowInfo) return;
    const QStringList lines = InfoLines();
    if (lines.isEmpty()) return;
    const int height = FInfoBox->height();
    Painter.setPen(palette().color(QPalette::WindowText));
    const int ascent = Painter.fontMetrics().ascent();
    for (int k = 0; k < lines.size(); ++k) {
        // The lines share the box height evenly: with 64 pixels and 4 lines the tops are 0, 16, 32
        // and 48. Each baseline lies one ascent below its top, and each line is cut with an
        // ellipsis at the box width.
        const int top = int(k * height / lines.size());
        Painter.drawText(0, top + ascent,
                         Painter.fontMetrics().elidedText(lines[k], Qt::ElideRight, FInfoBox->width()));
    }
}

} // namespace pg::view
