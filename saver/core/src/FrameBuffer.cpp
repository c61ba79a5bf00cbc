// Rectangle copies clip against both images first, so the inner loops never check bounds.
#include "saver/FrameBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace saver {

namespace {

// The largest side, in pixels, that CheckedArea accepts.
constexpr int MaxSide = 1 << 15;

// The rows of a large image lie a page or more apart, where the processor's own prefetching stops:
// a few rows ahead are asked for while the current one is worked on.
constexpr int kRowsAhead = 4;

// One prefetch per 16 four-byte pixels (a 64-byte span), plus the last pixel so the row's tail is
// covered.
void PrefetchRow(const std::uint32_t* row, int width) {
    for (int i = 0; i < width; i += 16) __builtin_prefetch(row + i);
    __builtin_prefetch(row + width - 1);
}

// The parts of a source rectangle and of its target at (x, y) that lie inside both images.
struct TClipped {
    int X = 0, Y = 0;
    TRect Source;
};

// Source 100×100, target 50×50, r = {-5, 0, 20, 10} at x = 40: this first becomes {0, 0, 15, 10}
// at x = 45, then the target's right edge cuts it to width 5. Width or height may come out zero or
// negative, so callers test IsEmpty.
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

// The number of pixels of an image of that size; raises std::invalid_argument for sizes out of range.
std::size_t CheckedArea(int width, int height) {
    if (width < 0 || height < 0 || width > MaxSide || height > MaxSide)
        throw std::invalid_argument("Image size out of range");
    return std::size_t(width) * std::size_t(height);
}

} // namespace

// The size is checked before the vector allocates, so a bad size raises before any memory is
// taken. FPixels then points into the owned vector.
TFrameBuffer::TFrameBuffer(int width, int height, std::uint32_t fill)
    : FWidth(width), FHeight(height), FOwned(CheckedArea(width, height), fill), FPixels(FOwned.data()) {}

// The image points at `pixels` without copying them. The caller's memory must outlive the image
// and every move of it.
TFrameBuffer TFrameBuffer::Over(std::uint32_t* pixels, int width, int height) {
    CheckedArea(width, height);
    TFrameBuffer image;
    image.FWidth = width;
    image.FHeight = height;
    image.FPixels = pixels;
    return image;
}

// A copy always owns its pixels, even when copied from a view, so writing to it never reaches the
// other's memory.
TFrameBuffer::TFrameBuffer(const TFrameBuffer& other)
    : FWidth(other.FWidth), FHeight(other.FHeight), FOwned(other.Pixels().begin(), other.Pixels().end()),
      FPixels(FOwned.data()) {}

// Copies into a temporary and then moves it in, so a failed allocation leaves this image
// unchanged.
TFrameBuffer& TFrameBuffer::operator=(const TFrameBuffer& other) {
    if (this != &other) *this = TFrameBuffer(other);
    return *this;
}

// A moved vector keeps its memory, so an owned image's pixels stay where they were.
TFrameBuffer::TFrameBuffer(TFrameBuffer&& other) noexcept
    : FWidth(std::exchange(other.FWidth, 0)), FHeight(std::exchange(other.FHeight, 0)),
      FOwned(std::move(other.FOwned)), FPixels(std::exchange(other.FPixels, nullptr)) {}

// The source is left with size 0 and no pixels; clearing its vector keeps it empty whatever a
// moved-from vector holds.
TFrameBuffer& TFrameBuffer::operator=(TFrameBuffer&& other) noexcept {
    FWidth = std::exchange(other.FWidth, 0);
    FHeight = std::exchange(other.FHeight, 0);
    FOwned = std::move(other.FOwned);
    other.FOwned.clear();
    FPixels = std::exchange(other.FPixels, nullptr);
    return *this;
}

// Compares size and pixels only: an owning image and a view with the same pixels are equal.
bool TFrameBuffer::operator==(const TFrameBuffer& other) const {
    return FWidth == other.FWidth && FHeight == other.FHeight && std::ranges::equal(Pixels(), other.Pixels());
}

void TFrameBuffer::Fill(std::uint32_t pixel) {
    std::fill_n(FPixels, Pixels().size(), pixel);
}

// Rows outside the image are ignored.
void TFrameBuffer::FillRow(int y, std::uint32_t pixel) {
    if (y >= 0 && y < FHeight) std::fill_n(Row(y), FWidth, pixel);
}

// The rectangle is clipped against this image itself. Row y takes rowPixels[y], so the span is
// indexed by image row and must cover every row the clipped rectangle reaches.
void TFrameBuffer::FillRect(TRect r, std::span<const std::uint32_t> rowPixels) {
    const TClipped c = Clip(r.Left, r.Top, r, FWidth, FHeight, FWidth, FHeight);
    if (c.Source.IsEmpty()) return;
    for (int y = c.Y; y < c.Y + c.Source.Height; ++y) {
        std::uint32_t* to = Row(y) + c.X;
        if (y + kRowsAhead < c.Y + c.Source.Height)
            PrefetchRow(to + kRowsAhead * std::ptrdiff_t(FWidth), c.Source.Width);
        std::fill_n(to, c.Source.Width, rowPixels[std::size_t(y)]);
    }
}

// Sprite and mask are clipped to the smaller of the two, then to this image. `combine` gets each
// row's target position so it can read a matching background. Returns the changed rectangle, or an
// empty one when nothing lands.
template <class TCombine>
TRect TFrameBuffer::DrawMaskedRows(int x, int y, const TFrameBuffer& sprite, const TFrameBuffer& mask,
                                   TRect r, TCombine combine) {
    const TClipped c = Clip(x, y, r, std::min(sprite.Width(), mask.Width()),
                            std::min(sprite.Height(), mask.Height()), FWidth, FHeight);
    if (c.Source.IsEmpty()) return {};
    for (int row = 0; row < c.Source.Height; ++row) {
        std::uint32_t* to = Row(c.Y + row) + c.X;
        const std::uint32_t* from = sprite.Row(c.Source.Top + row) + c.Source.Left;
        const std::uint32_t* keep = mask.Row(c.Source.Top + row) + c.Source.Left;
        if (row + kRowsAhead < c.Source.Height) {
            PrefetchRow(to + kRowsAhead * std::ptrdiff_t(FWidth), c.Source.Width);
            PrefetchRow(from + kRowsAhead * std::ptrdiff_t(sprite.Width()), c.Source.Width);
            PrefetchRow(keep + kRowsAhead * std::ptrdiff_t(mask.Width()), c.Source.Width);
        }
        combine(c.X, c.Y + row, to, from, keep, c.Source.Width);
    }
    return {c.X, c.Y, c.Source.Width, c.Source.Height};
}

TRect TFrameBuffer::DrawMasked(int x, int y, const TFrameBuffer& sprite, const TFrameBuffer& mask, TRect r) {
    return DrawMaskedRows(
        x, y, sprite, mask, r,
        [](int, int, std::uint32_t* to, const std::uint32_t* from, const std::uint32_t* keep, int width) {
            // AND with the mask, then OR with the sprite. A white mask pixel keeps the target and
            // a black one clears it for the sprite's colour, so the sprite must be black wherever
            // its mask is white.
            for (int i = 0; i < width; ++i) to[i] = (to[i] & keep[i]) | from[i];
        });
}

// Like DrawMasked, but the kept pixels come from `background` at the same target position, so the
// spot is repaired and drawn in one pass. `background` must span the drawn rectangle.
TRect TFrameBuffer::DrawMaskedOver(int x, int y, const TFrameBuffer& sprite, const TFrameBuffer& mask,
                                   TRect r, const TFrameBuffer& background) {
    return DrawMaskedRows(x, y, sprite, mask, r,
                          [&background](int left, int top, std::uint32_t* to, const std::uint32_t* from,
                                        const std::uint32_t* keep, int width) {
                              const std::uint32_t* under = background.Row(top) + left;
                              for (int i = 0; i < width; ++i) to[i] = (under[i] & keep[i]) | from[i];
                          });
}

// The same, with one background colour per row: rowPixels[y] for target row y, as for a solid
// colour or the gradient.
TRect TFrameBuffer::DrawMaskedOver(int x, int y, const TFrameBuffer& sprite, const TFrameBuffer& mask,
                                   TRect r, std::span<const std::uint32_t> rowPixels) {
    return DrawMaskedRows(x, y, sprite, mask, r,
                          [rowPixels](int, int top, std::uint32_t* to, const std::uint32_t* from,
                                      const std::uint32_t* keep, int width) {
                              const std::uint32_t under = rowPixels[std::size_t(top)];
                              for (int i = 0; i < width; ++i) to[i] = (under & keep[i]) | from[i];
                          });
}

// Copies, ANDs or ORs the clipped source rectangle onto this image row by row. Returns the changed
// rectangle, or an empty one when the clip leaves nothing.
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
