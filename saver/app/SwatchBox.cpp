// A click is a press and release inside the swatch, as with a button.
#include "SwatchBox.h"

#include "QtArt.h"

#include <QMouseEvent>
#include <QPainter>

namespace saver::app {

TSwatchBox::TSwatchBox(TBorder border, QWidget* parent) : QWidget(parent), FBorder(border) {
    setCursor(DropperCursor());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSwatchBox::SetColor(std::int32_t color) {
    FColor = color;
    update();
}

void TSwatchBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    const QColor colour = ToQColor(FColor);
    switch (FBorder) {
    case TBorder::Sunken: {
        // Two-pixel sunken edge: grey and white outside, dark grey and black inside.
        painter.fillRect(all, palette().color(QPalette::Window));
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(all.topLeft(), all.topRight());
        painter.drawLine(all.topLeft(), all.bottomLeft());
        painter.setPen(Qt::white);
        painter.drawLine(all.bottomLeft(), all.bottomRight());
        painter.drawLine(all.topRight(), all.bottomRight());
        const QRect inner = all.adjusted(1, 1, -1, -1);
        painter.setPen(QColor(64, 64, 64));
        painter.drawLine(inner.topLeft(), inner.topRight());
        painter.drawLine(inner.topLeft(), inner.bottomLeft());
        painter.setPen(QColor(212, 208, 200));
        painter.drawLine(inner.bottomLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomRight());
        painter.fillRect(all.adjusted(2, 2, -2, -2), colour);
        break;
    }
    case TBorder::Grid:
        painter.fillRect(all, QColor(96, 96, 96));
        painter.fillRect(all.adjusted(1, 1, 0, 0), colour);
        break;
    case TBorder::None:
        painter.fillRect(all, colour);
        break;
    }
}

void TSwatchBox::mousePressEvent(QMouseEvent* event) {
    FPressed = event->button() == Qt::LeftButton;
}

void TSwatchBox::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    if (click && isEnabled()) emit clicked();
}

} // namespace saver::app
