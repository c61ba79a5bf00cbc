// The logo view: a copy of the picture, stretched with the library's fast resampling and painted 1:1.
#include "LogoView.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

namespace zephrix {

TLogoView::TLogoView(QWidget* parent) : QWidget(parent) {
    // The paint handler covers every pixel, either with the window colour or with an image the
    // widget's size, so Qt can skip erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TLogoView::~TLogoView() = default;

void TLogoView::SetPixelGraphic(const pg::TPixelGraphic* graphic) {
    // A null image has size 0x0. No widget that is painted has that size, so the next paint always
    // rebuilds the stretch for the new picture.
    FScreen = QImage();
    if (graphic && !graphic->GetEmpty()) {
        // An existing copy is reused, and Assign fills it from `graphic`; the caller's image is
        // never held.
        if (!FPicture) FPicture = std::make_unique<pg::TPixelGraphic>();
        FPicture->Assign(graphic);
    } else {
        // A null or empty graphic drops the copy, and the paint handler then fills the widget with
        // the window colour.
        FPicture.reset();
    }
    update();
}

QImage TLogoView::Stretched(const pg::TPixelGraphic& picture, QSize size) {
    pg::TPixelGraphic screen;
    screen.SetSize(size.width(), size.height(), pg::pf24Bit);
    screen.SetStretchMode(pg::smFast);
    screen.Copy(picture);
    // Rows are stored blue, green, red, as QImage's BGR888 expects.
    QImage image(size, QImage::Format_BGR888);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), screen.ScanLine(y), std::size_t(size.width()) * 3);
    return image;
}

void TLogoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!FPicture || width() <= 0 || height() <= 0) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    // The stretch is redone only when the widget's size differs from the cached image's, for
    // example after a resize from 320x200 to 321x200.
    if (FScreen.size() != size()) FScreen = Stretched(*FPicture, size());
    painter.drawImage(0, 0, FScreen);
}

void TLogoView::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only if the left button is released inside the widget, so pressing and then
    // dragging out cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
}

} // namespace zephrix
