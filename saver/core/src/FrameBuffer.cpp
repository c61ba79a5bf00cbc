// Rectangle copies clip against both images first, so the inner loops never check bounds.
#include "saver/FrameBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace saver {

namespace {

constexpr int MaxSide = 1 << 15;

// The rows of a large image lie a page or more apart, where the processor's own prefetching stops:
// a few rows ahead are asked for while the current one is worked on.
constexpr int kRowsAhead = 4;

void PrefetchRow(const std::uint32_t* row, int width) {
    for (int i = 0; i < width; i += 16) __builtin_prefetch(row + i);
    __builtin_prefetch(row + width - 1);
}

// The parts of a source rectangle and of its target at (x, y) that lie inside both images.
struct TClipped {
    int X = 0, Y = 0;
    TRect Source;
};

TClipped Clip(int x, int y, TRect r, int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
    // Clip the source rectangle to the source image, moving the target with it.
    if (r.Left < 0) {
        r.Width += r.Left;
        x -= r.Left;
        r.Left = 0;
    }
    if (r.Top < 0) {
        r.Height += r.Top;
        y -= r.Top;
        r.Top = 0;
    }
    r.Width = std::min(r.Width, sourceWidth - r.Left);
    r.Height = std::min(r.Height, sourceHeight - r.Top);
    // Then to the target image.
    if (x < 0) {
        r.Width += x;
        r.Left -= x;
        x = 0;
    }
    if (y < 0) {
        r.Height += y;
        r.Top -= y;
        y = 0;
    }
    r.Width = std::min(r.Width, targetWidth - x);
    r.Height = std::min(r.Height, targetHeight - y);
    return {x, y, r};
}

} // namespace

TFrameBuffer::TFrameBuffer(int width, int height, std::uint32_t fill) : FWidth(width), FHeight(height) {
    if (width < 0 || height < 0 || width > MaxSide || height > MaxSide)
        throw std::invalid_argument("Image size out of range");
    FPixels.assign(std::size_t(width) * std::size_t(height), fill);
}

void TFrameBuffer::Fill(std::uint32_t pixel) {
    std::fill(FPixels.begin(), FPixels.end(), pixel);
}

void TFrameBuffer::FillRow(int y, std::uint32_t pixel) {
    if (y >= 0 && y < FHeight) std::fill_n(Row(y), FWidth, pixel);
}

TRect TFrameBuffer::DrawMasked(int x, int y, const TFrameBuffer& sprite, const TFrameBuffer& mask, TRect r) {
    const TClipped c = Clip(x, y, r, std::min(sprite.Width(), mask.Width()),
                            std::min(sprite.Height(), mask.Height()), FWidth, FHeight);
    if (c.Source.IsEmpty()) return {};
    for (int row = 0; row < c.Source.Height; ++row) {
        std::uint32_t* to = Row(c.Y + row) + c.X;
        if (row + kRowsAhead < c.Source.Height)
            PrefetchRow(to + kRowsAhead * std::ptrdiff_t(FWidth), c.Source.Width);
        const std::uint32_t* from = sprite.Row(c.Source.Top + row) + c.Source.Left;
        const std::uint32_t* keep = mask.Row(c.Source.Top + row) + c.Source.Left;
        for (int i = 0; i < c.Source.Width; ++i) to[i] = (to[i] & keep[i]) | from[i];
    }
    return {c.X, c.Y, c.Source.Width, c.Source.Height};
}

TRect TFrameBuffer::Blit(int x, int y, const TFrameBuffer& source, TRect sourceRect, TRasterOp op) {
    const TClipped c = Clip(x, y, sourceRect, source.Width(), source.Height(), FWidth, FHeight);
    const TRect r = c.Source;
    x = c.X;
    y = c.Y;
    if (r.IsEmpty()) return {};

    for (int row = 0; row < r.Height; ++row) {
        std::uint32_t* to = Row(y + row) + x;
        const std::uint32_t* from = source.Row(r.Top + row) + r.Left;
        if (row + kRowsAhead < r.Height) {
            PrefetchRow(to + kRowsAhead * std::ptrdiff_t(FWidth), r.Width);
            PrefetchRow(from + kRowsAhead * std::ptrdiff_t(source.Width()), r.Width);
        }
        switch (op) {
        case TRasterOp::SrcCopy:
            std::memcpy(to, from, std::size_t(r.Width) * sizeof(std::uint32_t));
            break;
        case TRasterOp::SrcAnd:
            for (int i = 0; i < r.Width; ++i) to[i] &= from[i];
            break;
        case TRasterOp::SrcPaint:
            for (int i = 0; i < r.Width; ++i) to[i] |= from[i];
            break;
        }
    }
    return {x, y, r.Width, r.Height};
}

} // namespace saver
