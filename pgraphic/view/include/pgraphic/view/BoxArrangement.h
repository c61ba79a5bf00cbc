// Where the picture box of an image view goes: its size for each stretch setting and its place.
#pragma once

#include <QRect>
#include <QSize>

namespace pg::view {

enum TStretch {
    sNeverKAR,
    sAlways,
    sAlwaysKAR,
    sShrink,
    sShrinkKAR,
    sEnlarge,
    sEnlargeKAR,
    sAlwaysLongerEdgeKAR,
    sShrinkLongerEdgeKAR,
    sEnlargeShrinkLongerEdgeKAR,
    sEnlargeLongerEdgeKAR,
    sZoomKAR,
};

struct TBoxArrangement {
    QRect Box;
    // The scale the picture is shown at; -1 when the box ignores the picture's aspect ratio.
    double Zoom = 1.0;
};

// The box for a picture in the available area. KAR settings keep the picture's aspect ratio;
// "Shrink" settings only ever make it smaller, "Enlarge" ones only larger; the longer-edge settings
// fit the picture's longer edge to the area's edge in that direction; sZoomKAR applies ZoomFactor.
// The box sits at the top-left corner, or in the middle of the area with Center. An empty picture
// or area gives an empty box.
TBoxArrangement ArrangePicBox(TStretch Stretch, QSize Picture, QSize Area, double ZoomFactor, bool Center);

} // namespace pg::view
