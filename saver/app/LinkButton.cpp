// The text is centred in the button's width; the focus frame hugs the text.
#include "LinkButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace saver::app {

// Every click, whether by mouse, Space or the Return handling below, emits LinkActivated with the
// target given here.
TLinkButton::TLinkButton(const QString& text, const QUrl& target, QWidget* parent)
    : QAbstractButton(parent), FTarget(target) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription("Opens a page in the web browser");
    connect(this, &QAbstractButton::clicked, this, [this] { emit LinkActivated(FTarget); });
}

QSize TLinkButton::sizeHint() const {
    // The text's width plus 4 and the font's height plus 2, so the focus frame drawn a pixel
    // outside the text still fits.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 4, metrics.height() + 2};
}

void TLinkButton::keyPressEvent(QKeyEvent* event) {
    // Return and Enter click like Space, but only on the first press; auto-repeats go to the base
    // handling, so holding the key opens the page once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TLinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont underlined = font();
    underlined.setUnderline(true);
    painter.setFont(underlined);
    painter.setPen(palette().color(QPalette::Link));
    // Measured with the underlined font and the same alignment as drawText, so the frame lies on
    // the drawn text.
    const QRect textRect =
        painter.fontMetrics().boundingRect(rect(), Qt::AlignHCenter | Qt::AlignTop, text());
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, text());
    if (hasFocus()) {
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        // Widened a pixel left, right and below to take in the underline, then clipped to the
        // widget.
        frame.rect = textRect.adjusted(-1, 0, 1, 1).intersected(rect());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
}

} // namespace saver::app
