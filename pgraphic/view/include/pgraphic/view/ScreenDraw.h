// Drawing an image onto a QPainter: every pixel format becomes screen pixels through lookup tables,
// scaled to the target rectangle by nearest pixel without smoothing, like a colour-on-colour stretch.
#pragma once

#include "pgraphic/PixelGraphic.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <array>
#include <vector>

namespace pg::view {

// The colour table a device sees for a palette image: 2^bits entries, entry i the palette entry i
// while the palette has one, else entry 0; all black for an empty palette or a 24-bit image.
QList<QRgb> ColorTableOf(TPixelGraphic& Image);

// The screen copy of one image at one target size, kept between frames: repeated drawing at the
// same size and clip allocates nothing.
class TScreenBitmap {
public:
    // Fills and returns the part `Visible` (relative to the target rectangle's top-left) of the
    // image scaled to `Target`; `Visible` must lie inside the target. Sizes are in device pixels,
    // Ratio of them to a logical pixel.
    const QImage& Render(TPixelGraphic& Image, QSize Target, const QRect& Visible, qreal Ratio = 1.0);

private:
    void PrepareMaps(const TPixelGraphic& Image, QSize Target, const QRect& Visible);

    QImage FPixels;
    std::vector<std::int32_t> FColumns; // per visible column: the source byte (24 bits) or pixel
    std::vector<std::int32_t> FRows;    // per visible row: the source image row, 0 = top
    std::array<QRgb, 256> FColors{};
    QSize FSource, FTarget;
    QRect FVisible;
    int FBits = 0;
};

// Draws Image stretched to Rect, only as far as the painter's clip and device reach, in the
// device's own pixels. The raster operation becomes the painter's composition mode for this drawing.
void StretchDrawToDC(QPainter& Painter, const QRect& Rect, TPixelGraphic& Image, TScreenBitmap& Cache,
                     QPainter::CompositionMode RasterOp = QPainter::CompositionMode_SourceOver);

// One-off drawing with a plain copy, for callers that keep no screen copy between frames.
void Draw(QPainter& Painter, const QRect& Rect, TPixelGraphic& Image);

} // namespace pg::view
