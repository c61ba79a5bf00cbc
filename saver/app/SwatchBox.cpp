// A click is a press and release inside the swatch, as with any button; Enter clicks as Space does.
#include "SwatchBox.h"

#include "QtArt.h"

#include <QKeyEvent>
#include <QPainter>

namespace saver::app {

TSwatchBox::TSwatchBox(TBorder border, QWidget* parent) : QAbstractButton(parent), FBorder(border) {
    setCursor(DropperCursor());
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The buttons beside the dialog's swatches do the same from the keyboard; the picker's grid
    // takes the focus where it wants it.
    setFocusPolicy(Qt::NoFocus);
    DescribeColor();
}

void TSwatchBox::SetColor(std::int32_t color) {
    FColor = color;
    DescribeColor();
    update();
}

void TSwatchBox::DescribeColor() {
    const QColor colour = ToQColor(FColor);
    setAccessibleDescription(
        QString("Red %1, green %2, blue %3").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
}

void TSwatchBox::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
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
    if (hasFocus()) {
        // Black outside and white inside: one of the two stands out whatever the colour.
        painter.setPen(Qt::black);
        painter.drawRect(all.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::white);
        painter.drawRect(all.adjusted(1, 1, -2, -2));
        painter.setPen(Qt::black);
        painter.drawRect(all.adjusted(2, 2, -3, -3));
    }
}

} // namespace saver::app
