// Pictures and helpers shared by the view tests.
#pragma once

#include "pgraphic/PixelGraphic.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <ostream>

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace pg::view::test {

// A 24-bit picture in which every pixel has its own colour, so that a wrong row, column or channel
// order shows.
inline std::unique_ptr<TPixelGraphic> Gradient24(int width, int height) {
    auto image = std::make_unique<TPixelGraphic>();
    image->SetSize(width, height, pf24Bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetPixelColor(
                x, y, RGB(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x / 256 * 64 + y / 256 * 16 + 7)));
    return image;
}

// A palette picture of the format with a palette of distinct colours and indices varying by pixel.
inline std::unique_ptr<TPixelGraphic> Indexed(int width, int height, TPixelFormat format) {
    auto image = std::make_unique<TPixelGraphic>();
    image->SetSize(width, height, format);
    const int colors = PaletteSizeOf(format);
    image->SetPaletteCount(colors);
    for (int i = 0; i < colors; ++i)
        image->SetPaletteEntry(i, RGB(std::uint8_t(i * 37), std::uint8_t(255 - i), std::uint8_t(i * 11 + 3)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->SetPixel(x, y, std::uint32_t((x * 3 + y * 5) % colors));
    return image;
}

inline QRgb Screen(TRGB c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The nearest-pixel source of target coordinate t: the source pixel under the target pixel's centre.
inline int NearestSource(int t, int target, int source) {
    return int((2LL * t + 1) * source / (2LL * target));
}

// What the widget shows, as 32-bit pixels.
inline QImage Shot(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace pg::view::test
