// Conversion of bottom-up, blue-green-red and palette rasters to screen pixels with nearest-pixel scaling.
#include "pgraphic/view/ScreenDraw.h"

#include <algorithm>
#include <cstring>

namespace pg::view {
namespace {

QRgb ScreenColor(TRGB c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Source coordinate of target coordinate t: the source pixel under the target pixel's centre.
std::int32_t SourceOf(std::int64_t t, std::int64_t target, std::int64_t source) {
    // The 64-bit products avoid overflow, and min keeps the result inside the source. For example,
    // target 4 from source 2 gives 0, 0, 1, 1. Target 2 from source 5 gives 1 and 3.
    return std::int32_t(std::min((2 * t + 1) * source / (2 * target), source - 1));
}

// columns holds, for each output pixel, a byte offset for 24-bit rows and a pixel index otherwise.
// colors is used only for palette depths. Alpha is always opaque.
template <int Bits>
void ConvertRow(const std::uint8_t* source, const std::int32_t* columns, QRgb* out, int count,
                const QRgb* colors) {
    for (int i = 0; i < count; ++i) {
        const std::int32_t x = columns[i];
        if constexpr (Bits == 24) {
            const std::uint8_t* p = source + x;
            // Bytes are stored blue, green, red, so p[2] is the red byte.
            out[i] = 0xFF000000u | QRgb(p[2]) << 16 | QRgb(p[1]) << 8 | p[0];
        } else if constexpr (Bits == 8) {
            out[i] = colors[source[x]];
        } else if constexpr (Bits == 4) {
            // An even x takes the high nibble and an odd x the low one.
            out[i] = colors[(source[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
        } else {
            // The leftmost pixel is the most significant bit.
            out[i] = colors[(source[x >> 3] >> (7 - (x & 7))) & 1];
        }
    }
}

} // namespace

// The table is sized by the pixel format and starts black. Without a palette it stays black, and
// indices past the palette's entries take entry 0.
QList<QRgb> ColorTableOf(TPixelGraphic& Image) {
    const int size = PaletteSizeOf(Image.PixelFormat());
    QList<QRgb> table(size, qRgb(0, 0, 0));
    const TPGLogicalPalette* palette = Image.GetPalette();
    if (!palette || palette->Entries.empty()) return table;
    for (int i = 0; i < size; ++i)
        table[i] =
            ScreenColor(palette->Entries[std::size_t(i) < palette->Entries.size() ? std::size_t(i) : 0]);
    return table;
}

void TScreenBitmap::PrepareMaps(const TPixelGraphic& Image, QSize Target, const QRect& Visible) {
    const QSize source(Image.Width(), Image.Height());
    const int bits = Image.BitsPerPixel();
    // The maps depend only on these four values, so repeated frames of the same view reuse them.
    if (source == FSource && Target == FTarget && Visible == FVisible && bits == FBits) return;
    FSource = source;
    FTarget = Target;
    FVisible = Visible;
    FBits = bits;
    FColumns.resize(std::size_t(Visible.width()));
    for (int i = 0; i < Visible.width(); ++i) {
        const std::int32_t x = SourceOf(Visible.left() + i, Target.width(), source.width());
        // For 24-bit rows the column is stored as a byte offset, three bytes per pixel.
        FColumns[std::size_t(i)] = bits == 24 ? x * 3 : x;
    }
    FRows.resize(std::size_t(Visible.height()));
    for (int i = 0; i < Visible.height(); ++i)
        FRows[std::size_t(i)] = SourceOf(Visible.top() + i, Target.height(), source.height());
    // The pixel buffer is reallocated only when the visible size changes.
    if (FPixels.size() != Visible.size()) FPixels = QImage(Visible.size(), QImage::Format_RGB32);
}

const QImage& TScreenBitmap::Render(TPixelGraphic& Image, QSize Target, const QRect& Visible, qreal Ratio) {
    PrepareMaps(Image, Target, Visible);
    FPixels.setDevicePixelRatio(Ratio);
    // Palette colours are refreshed every frame, since the palette can change without the maps
    // changing.
    if (Image.BitsPerPixel() <= 8) {
        // The same table a device would get, without building a list per frame.
        const TPGLogicalPalette* palette = Image.GetPalette();
        const std::size_t count = palette ? palette->Entries.size() : 0;
        for (std::size_t i = 0; i < FColors.size(); ++i)
            FColors[i] = count == 0 ? qRgb(0, 0, 0) : ScreenColor(palette->Entries[i < count ? i : 0]);
    }
    const int width = Visible.width();
    for (int y = 0; y < Visible.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(FPixels.scanLine(y));
        // An enlarged picture repeats source rows: the row converted last is copied.
        if (y > 0 && FRows[std::size_t(y)] == FRows[std::size_t(y) - 1]) {
            std::memcpy(out, FPixels.constScanLine(y - 1), std::size_t(width) * sizeof(QRgb));
            continue;
        }
        const std::uint8_t* source = Image.ScanLine(FRows[std::size_t(y)]);
        // FBits matches the image after PrepareMaps, and every depth other than 24, 8 and 4 is
        // read as 1 bit.
        switch (FBits) {
        case 24:
            ConvertRow<24>(source, FColumns.data(), out, width, FColors.data());
            break;
        case 8:
            ConvertRow<8>(source, FColumns.data(), out, width, FColors.data());
            break;
        case 4:
            ConvertRow<4>(source, FColumns.data(), out, width, FColors.data());
            break;
        default:
            ConvertRow<1>(source, FColumns.data(), out, width, FColors.data());
            break;
        }
    }
    return FPixels;
}

void StretchDrawToDC(QPainter& Painter, const QRect& Rect, TPixelGraphic& Image, TScreenBitmap& Cache,
                     QPainter::CompositionMode RasterOp) {
    // Converts only the visible part of Rect, at device pixel scale, and draws it with the given
    // composition mode, which is then restored.
    if (Rect.width() <= 0 || Rect.height() <= 0 || Image.GetEmpty()) return;
    // Only what can be seen is converted: a large picture at its own size may be far bigger
    // than the window showing part of it.
    QRect visible = Rect;
    if (Painter.hasClipping()) visible &= Painter.clipBoundingRect().toAlignedRect();
    const QPaintDevice* device = Painter.device();
    if (device)
        visible &= Painter.transform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
    if (visible.isEmpty()) return;
    // On a scaled screen the picture is converted for the device's own pixels, not enlarged
    // from a copy at the logical size.
    const qreal ratio = device ? device->devicePixelRatio() : 1.0;
    // For example, a 100 x 50 Rect at ratio 2 has a 200 x 100 target. If only its right half is
    // visible, part is (100, 0, 100, 100).
    const QSize target = (QSizeF(Rect.size()) * ratio).toSize();
    const QRect part =
        QRectF(QPointF(visible.topLeft() - Rect.topLeft()) * ratio, QSizeF(visible.size()) * ratio)
            .toAlignedRect() &
        QRect(QPoint(0, 0), target);
    if (part.isEmpty()) return;
    const QImage& pixels = Cache.Render(Image, target, part, ratio);
    const QPainter::CompositionMode previous = Painter.compositionMode();
    Painter.setCompositionMode(RasterOp);
    // The buffer carries the device pixel ratio, so it is drawn at logical size. The offset of
    // part is divided back to logical units.
    Painter.drawImage(QPointF(Rect.topLeft()) + QPointF(part.topLeft()) / ratio, pixels);
    Painter.setCompositionMode(previous);
}

void Draw(QPainter& Painter, const QRect& Rect, TPixelGraphic& Image) {
    // A fresh cache per call, so the maps are rebuilt every time.
    TScreenBitmap cache;
    StretchDrawToDC(Painter, Rect, Image, cache, QPainter::CompositionMode_Source);
}

} // namespace pg::view
