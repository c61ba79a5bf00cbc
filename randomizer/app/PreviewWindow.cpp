// fmPreview: covers the screen its owner is on, panels too, and closes on a click or Escape.
#include "PreviewWindow.h"

#include <QScreen>
#include <QVBoxLayout>

namespace zephrix {

TfmPreview::TfmPreview(QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FImage(new pg::view::TPGImage(this)) {
    setObjectName("fmPreview");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FImage);
    FImage->setObjectName("Image");
    FImage->setAccessibleName("Logo");
    FImage->setAccessibleDescription("Full-screen preview; a click or Escape closes it");
    FImage->SetBorder(false);
    FImage->SetStretch(pg::view::sAlways);
    FImage->SetActionMode(pg::view::amNone);
    connect(FImage, &pg::view::TPGImage::Clicked, this, &QDialog::accept);
    connect(FImage, &pg::view::TPGImage::PicBoxClicked, this, &QDialog::accept);
    // Escape closes the preview as well: QDialog rejects on it.
}

void TfmPreview::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfmPreview::FormShow() {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    // The geometry serves where no window manager is running; the full-screen state makes the
    // desktop lay the window over its panels, which is all a Wayland compositor lets a window ask.
    setGeometry(screen->geometry());
    setWindowState(windowState() | Qt::WindowFullScreen);
}

} // namespace zephrix
