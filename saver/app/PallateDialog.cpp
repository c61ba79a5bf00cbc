// Twips become pixels at 15 a pixel; swatch edges are rounded so that the grid has no gaps.
#include "PallateDialog.h"

#include "QtArt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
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

    FButtons = new QWidget(this);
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
    FOk = new QPushButton("&OK", FButtons);
    FOk->setGeometry(TwipsRect(4275, 225, 840, 390));
    FCancel = new QPushButton("&Cancel", FButtons);
    FCancel->setGeometry(TwipsRect(5325, 225, 840, 390));
    FOk->setAutoDefault(false);
    FCancel->setAutoDefault(false);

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
        auto* entry = new TSwatchBox(TSwatchBox::TBorder::Grid, this);
        entry->setGeometry(
            TwipsRect(s.LeftTwips, s.TopTwips, TfrmPallate::SwatchTwips, TfrmPallate::SwatchTwips));
        entry->SetColor(s.Color);
        entry->setToolTip(QString::fromStdString(s.Tip));
        connect(entry, &TSwatchBox::clicked, this, [this, n] {
            FModel.EntryClick(n);
            FSelected->SetColor(FModel.SelectedColor());
        });
        entry->show();
        FEntries.push_back(entry);
    }
    FButtons->move(0, Px(FModel.ButtonsTopTwips()));
    // The model gives the outer size; the frame and caption belong to the window manager.
    resize(Px(FModel.WindowWidthTwips()) - 2 * FrameWidthPx,
           Px(FModel.WindowHeightTwips()) - CaptionHeightPx - 2 * FrameWidthPx);
    QGuiApplication::restoreOverrideCursor();
}

void TPallateDialog::UnloadForm() {
    FModel.Unload();
    for (TSwatchBox* entry : FEntries) entry->deleteLater();
    FEntries.clear();
}

std::int32_t TPallateDialog::Pick(std::int32_t color) {
    if (!FModel.Loaded()) LoadForm();
    FModel.SetSelectedColor(color);
    FSelected->SetColor(color);
    // Shown without an owner, so centred on the screen rather than on the dialog.
    const QRect screen =
        (parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())->availableGeometry();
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
