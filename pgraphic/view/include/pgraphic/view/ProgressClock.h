// The small clocks an image view shows while it prepares a picture: their hands and their places.
#pragma once

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QRect>

namespace pg::view {

inline constexpr int kClockSize = 15;

struct TClockHands {
    QPoint Hour;   // end of the hour hand, relative to the clock's centre
    QPoint Minute; // end of the minute hand
};

// The minute hand goes round once per stage; the hour hand advances one hour per stage, so the
// clock number shows how far the work has come overall. Offsets are rounded half to even.
TClockHands ClockHands(int ClockNumber, int Percent);

// Top-left corners of the clocks in a box: one in the middle when the box is wider and higher
// than 20 pixels, and with FiveClocks four more in the corners when it is at least 101 x 101.
QList<QPoint> ClockPlaces(const QRect& Box, bool FiveClocks);

// A 15 x 15 clock face with its outline and both hands, top-left at `At`.
void DrawProgressClock(QPainter& Painter, QPoint At, int ClockNumber, int Percent, QColor Face, QColor Line);

} // namespace pg::view
