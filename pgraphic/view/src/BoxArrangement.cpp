// The picture box's size and place for every stretch setting.
#include "pgraphic/view/BoxArrangement.h"

#include <algorithm>
#include <cmath>

namespace pg::view {
namespace {

// Each side is rounded to the nearest whole pixel and kept at least 1, so a tiny factor never
// gives an empty box: 3 x 1000 at 0.1 gives 0.3 and 100, which becomes 1 x 100.
QSize Scaled(QSize picture, double factor) {
    return {std::max(1, int(std::lround(picture.width() * factor))),
            std::max(1, int(std::lround(picture.height() * factor)))};
}

// The factor that makes the picture just fit into the area.
double FitFactor(QSize picture, QSize area) {
    // Takes the smaller of the two axis ratios so that both sides fit: 400 x 200 into 200 x 200
    // gives min(0.5, 1.0) = 0.5. ArrangePicBox returns early for an empty picture, so neither
    // divisor is zero.
    return std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
}

// Only the longer side decides, with width winning a tie, so the other side may overrun the area:
// 100 x 300 into 200 x 100 gives 100 / 300, about 0.33.
double LongerEdgeFactor(QSize picture, QSize area) {
    return picture.width() >= picture.height() ? double(area.width()) / picture.width()
                                               : double(area.height()) / picture.height();
}

} // namespace

// Zoom in the result is 1.0 for an unscaled picture, the factor for aspect-keeping scalings, and
// -1 when the sides were changed independently. An empty picture or area gives the default
// arrangement.
TBoxArrangement ArrangePicBox(TStretch Stretch, QSize Picture, QSize Area, double ZoomFactor, bool Center) {
    if (Picture.isEmpty() || Area.isEmpty()) return {};
    QSize size = Picture;
    double zoom = 1.0;
    const double fit = FitFactor(Picture, Area);
    const double edge = LongerEdgeFactor(Picture, Area);
    const auto scaleBy = [&](double factor) {
        zoom = factor;
        size = Scaled(Picture, factor);
    };
    switch (Stretch) {
    case sNeverKAR:
        break;
    case sAlways:
        size = Area;
        zoom = -1;
        break;
    case sAlwaysKAR:
        scaleBy(fit);
        break;
    case sShrink:
        size = Picture.boundedTo(Area);
        // Each side is bounded on its own; zoom turns -1 only when at least one side actually
        // changed.
        if (size != Picture) zoom = -1;
        break;
    case sShrinkKAR:
        if (fit < 1) scaleBy(fit);
        break;
    case sEnlarge:
        size = Picture.expandedTo(Area);
        if (size != Picture) zoom = -1;
        break;
    case sEnlargeKAR:
        if (fit > 1) scaleBy(fit);
        break;
    case sAlwaysLongerEdgeKAR:
    case sEnlargeShrinkLongerEdgeKAR:
        scaleBy(edge);
        break;
    case sShrinkLongerEdgeKAR:
        if (edge < 1) scaleBy(edge);
        break;
    case sEnlargeLongerEdgeKAR:
        if (edge > 1) scaleBy(edge);
        break;
    case sZoomKAR:
        // A zero or negative zoom factor shows the picture at its own size.
        scaleBy(ZoomFactor > 0 ? ZoomFactor : 1.0);
        break;
    }
    QPoint topLeft(0, 0);
    // Centring never gives a negative offset: a box wider than the area stays at x 0 and the rest
    // is scrolled to. For an area 300 wide and a box 100 wide, x is 100.
    if (Center)
        topLeft = QPoint(std::max(0, (Area.width() - size.width()) / 2),
                         std::max(0, (Area.height() - size.height()) / 2));
    return {QRect(topLeft, size), zoom};
}

} // namespace pg::view
