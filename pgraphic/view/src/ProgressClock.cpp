// Geometry and drawing of the progress clocks.
#include "pgraphic/view/ProgressClock.h"

#include <cmath>
#include <numbers>

namespace pg::view {
namespace {

// The default rounding mode rounds halves to even.
int RoundEven(double value) {
    return int(std::nearbyint(value));
}

QPoint HandEnd(double angle, double length) {
    // Angles run clockwise from twelve o'clock, and y grows downward. For example, angle pi/2 with
    // length 7 gives (7, 0), pointing at three.
    return {RoundEven(length * std::sin(angle)), RoundEven(-length * std::cos(angle))};
}

} // namespace

// The minute hand turns once per 100 percent. The hour hand of clock N starts at (N - 1) twelfths.
// For example, clock 1 at 50 percent has its hour hand at pi/12, halfway to one.
TClockHands ClockHands(int ClockNumber, int Percent) {
    constexpr double fullTurn = 2 * std::numbers::pi;
    const double minute = Percent * fullTurn / 100;
    const double hour = ((ClockNumber - 1) * fullTurn + minute) / 12;
    return {HandEnd(hour, 6), HandEnd(minute, 7)};
}

// One centred clock fits a box over 20 pixels each way. With FiveClocks and a box of at least 101
// each way, four corner clocks sit 5 pixels in from the left and top edges and 20 from the right
// and bottom.
QList<QPoint> ClockPlaces(const QRect& Box, bool FiveClocks) {
    QList<QPoint> places;
    if (Box.width() > 20 && Box.height() > 20)
        places.append(
            {Box.left() + (Box.width() - kClockSize) / 2, Box.top() + (Box.height() - kClockSize) / 2});
    if (FiveClocks && Box.width() >= 101 && Box.height() >= 101) {
        const int right = Box.left() + Box.width();
        const int bottom = Box.top() + Box.height();
        places.append({Box.left() + 5, Box.top() + 5});
        places.append({right - 20, Box.top() + 5});
        places.append({Box.left() + 5, bottom - 20});
        places.append({right - 20, bottom - 20});
    }
    return places;
}

void DrawProgressClock(QPainter& Painter, QPoint At, int ClockNumber, int Percent, QColor Face, QColor Line) {
    // Pen, brush and antialiasing are restored for the caller. Antialiasing is off, so the small
    // hands stay on whole pixels.
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(Line);
    Painter.setBrush(Face);
    // A 15 x 15 ellipse, outline included.
    Painter.drawEllipse(QRect(At, QSize(kClockSize - 1, kClockSize - 1)));
    // The hands start at (7, 7) from the clock's corner.
    const QPoint centre = At + QPoint(7, 7);
    const TClockHands hands = ClockHands(ClockNumber, Percent);
    Painter.drawLine(centre, centre + hands.Hour);
    Painter.drawLine(centre, centre + hands.Minute);
    Painter.restore();
}

} // namespace pg::view
