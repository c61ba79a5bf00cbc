// Twips become pixels at 15 a pixel; swatch edges are rounded so that the grid has no gaps.
#include "PallateDialog.h"

#include "QtArt.h"
#include "platform/ScreenFit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <algorithm>

namespace saver::app {
namespace {

int Px(int twips) {
    return (twips + 7) / 15;
}

QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(QPoint(Px(left), Px(top)), QPoint(Px(left + width) - 1, Px(top + height) - 1));
}

} // namespace

TPallateDialog::TPallateDialog(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint) {
    setWindowTitle(TfrmPallate::Caption);
    setWindowIcon(DialogIcon().pixmap(16, 16));
    setModal(true);
    setFont(DialogFont());

    // The grid and the panel sit on a body of the size the load gives, which scrolls on a screen too
    // small for it.
    FBody = new QWidget(this);
    FButtons = new QWidget(FBody);
    FButtons->setAutoFillBackground(true);
    QPalette grey = FButtons->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    FButtons->setPalette(grey);
    FButtons->setGeometry(
        TwipsRect(0, 2475, TfrmPallate::ButtonsWidthTwips, TfrmPallate::ButtonsHeightTwips));
    auto* label = new QLabel("Selected Color", FButtons);
    label->setGeometry(TwipsRect(2400, 0, 1065, 315));
    // Measured for another face: where this one needs more room (more still when the desktop scales
    // text by a fraction), the label grows to the right, over free panel, rather than cut the text.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    FSelected = new TSwatchBox(TSwatchBox::TBorder::Sunken, FButtons);
    FSelected->setGeometry(TwipsRect(2475, 225, 915, 390));
    FSelected->unsetCursor();
    FSelected->setAccessibleName("Selected Color");
    label->setBuddy(FSelected);
    FOk = new QPushButton("&OK", FButtons);
    FOk->setGeometry(TwipsRect(4275, 225, 840, 390));
    FCancel = new QPushButton("&Cancel", FButtons);
    FCancel->setGeometry(TwipsRect(5325, 225, 840, 390));
    FOk->setAutoDefault(false);
    FCancel->setAutoDefault(false);

    FFit = new platform::TScreenFit(*this, FBody, platform::TScreenFit::TSize::Resizable);

    connect(FOk, &QPushButton::clicked, this, [this] {
        FModel.OkClick();
        hide();
    });
    connect(FCancel, &QPushButton::clicked, this, [this] {
        FModel.CancelClick();
        hide();
    });
}

void TPallateDialog::LoadForm() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    FModel.Load();
    for (std::size_t n = 0; n < FModel.Swatches().size(); ++n) {
        const TSwatch& s = FModel.Swatches()[n];
        auto* entry = new TSwatchBox(TSwatchBox::TBorder::Grid, FBody);
        entry->setGeometry(
            TwipsRect(s.LeftTwips, s.TopTwips, TfrmPallate::SwatchTwips, TfrmPallate::SwatchTwips));
        entry->SetColor(s.Color);
        entry->setToolTip(QString::fromStdString(s.Tip));
        entry->setAccessibleName(QString::fromStdString(s.Spoken));
        // Only the grid's current swatch is a stop of the Tab key; the arrows move between them.
        entry->setFocusPolicy(Qt::ClickFocus);
        entry->installEventFilter(this);
        connect(entry, &TSwatchBox::clicked, this, [this, n] {
            FModel.EntryClick(n);
            FSelected->SetColor(FModel.SelectedColor());
        });
        entry->show();
        FEntries.push_back(entry);
    }
    FButtons->move(0, Px(FModel.ButtonsTopTwips()));
    // The model gives the outer size; the frame and caption belong to the window manager.
    FBody->setFixedSize(Px(FModel.WindowWidthTwips()) - 2 * FrameWidthPx,
                        Px(FModel.WindowHeightTwips()) - CaptionHeightPx - 2 * FrameWidthPx);
    FFit->Apply();
    MakeCurrent(0);
    QGuiApplication::restoreOverrideCursor();
}

void TPallateDialog::UnloadForm() {
    FModel.Unload();
    for (TSwatchBox* entry : FEntries) entry->deleteLater();
    FEntries.clear();
    FCurrent = 0;
}

void TPallateDialog::MakeCurrent(std::size_t index) {
    if (index >= FEntries.size()) return;
    FEntries[FCurrent]->setFocusPolicy(Qt::ClickFocus);
    FCurrent = index;
    FEntries[FCurrent]->setFocusPolicy(Qt::StrongFocus);
}

bool TPallateDialog::eventFilter(QObject* watched, QEvent* event) {
    const auto entry = std::find(FEntries.begin(), FEntries.end(), watched);
    if (entry == FEntries.end()) return QDialog::eventFilter(watched, event);
    const std::size_t index = std::size_t(entry - FEntries.begin());
    if (event->type() == QEvent::FocusIn) MakeCurrent(index);
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    int columns = 0, rows = 0;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
        columns = -1;
        break;
    case Qt::Key_Right:
        columns = 1;
        break;
    case Qt::Key_Up:
        rows = -1;
        break;
    case Qt::Key_Down:
        rows = 1;
        break;
    case Qt::Key_Home:
        columns = -int(index);
        break;
    case Qt::Key_End:
        columns = int(FEntries.size());
        break;
    default:
        return QDialog::eventFilter(watched, event);
    }
    FEntries[FModel.Move(index, columns, rows)]->setFocus(Qt::TabFocusReason);
    return true;
}

std::int32_t TPallateDialog::Pick(std::int32_t color) {
    if (!FModel.Loaded()) LoadForm();
    FModel.SetSelectedColor(color);
    FSelected->SetColor(color);
    // The keyboard starts in the grid, at the caller's colour.
    const std::size_t start = FModel.IndexOfColor(color);
    MakeCurrent(start);
    FEntries[start]->setFocus(Qt::OtherFocusReason);
    // Shown without an owner, so centred on the screen rather than on the dialog.
    const QRect screen =
        (parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    FFit->Apply();
    move(screen.center() - QPoint(width() / 2, height() / 2));
    exec();
    return FModel.PickedColor();
}

void TPallateDialog::reject() {
    // Escape answers as Cancel does: the window is only hidden.
    FModel.CancelClick();
    hide();
}

void TPallateDialog::closeEvent(QCloseEvent* event) {
    UnloadForm();
    event->accept();
    QDialog::done(QDialog::Rejected);
}

} // namespace saver::app
