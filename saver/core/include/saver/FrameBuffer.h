// A 32-bit image (0xFFRRGGBB per pixel, rows top-down) with the clipped rectangle copies the saver
// draws with: plain copy, AND and OR.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace saver {

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const TRect&) const = default;
};

enum class TRasterOp { SrcCopy, SrcAnd, SrcPaint };

// The pixel of a colour value (red in bits 0-7, green 8-15, blue 16-23).
constexpr std::uint32_t ColorToPixel(std::int32_t color) {
    const auto c = static_cast<std::uint32_t>(color);
    return 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}

class TFrameBuffer {
public:
    TFrameBuffer() = default;
    // Raises std::invalid_argument for negative or absurd sizes.
    TFrameBuffer(int width, int height, std::uint32_t fill = 0xFF000000u);
    // An image in memory someone else owns (rows of `width` pixels one after another), such as the
    // memory a display server reads from; it must outlive the image. Copies own their pixels.
    static TFrameBuffer Over(std::uint32_t* pixels, int width, int height);

    TFrameBuffer(const TFrameBuffer& other);
    TFrameBuffer& operator=(const TFrameBuffer& other);
    TFrameBuffer(TFrameBuffer&& other) noexcept;
    TFrameBuffer& operator=(TFrameBuffer&& other) noexcept;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    std::uint32_t* Row(int y) { return FPixels + std::size_t(y) * std::size_t(FWidth); }
    const std::uint32_t* Row(int y) const { return FPixels + std::size_t(y) * std::size_t(FWidth); }
    std::uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
    void SetPixel(int x, int y, std::uint32_t pixel) { Row(y)[x] = pixel; }
    std::span<const std::uint32_t> Pixels() const {
        return {FPixels, std::size_t(FWidth) * std::size_t(FHeight)};
    }

    void Fill(std::uint32_t pixel);
    void FillRow(int y, std::uint32_t pixel);
    // Fills the part of `r` inside the image, each row y with rowPixels[y] (one per image row).
    void FillRect(TRect r, std::span<const std::uint32_t> rowPixels);
    // Copies the source rectangle to (x, y) with the raster operation; whatever lies outside either
    // image is cut away. Returns the rectangle of this image that changed.
    TRect Blit(int x, int y, const TFrameBuffer& source, TRect sourceRect, TRasterOp op);
    // A sprite over what is there, in one pass: the mask's rectangle ANDed in, then the sprite's
    // ORed, as the two blits would do. Sprite and mask are sheets of one size; were they not, only
    // the part they share would be drawn.
    TRect DrawMasked(int x, int y, const TFrameBuffer& sprite, const TFrameBuffer& mask, TRect sourceRect);
    // The same on a spot where nothing but the background shows: the background comes from
    // `background` (an image of this one's size) instead of being read back, and every pixel of the
    // rectangle is written, so the spot needs no repair first.
    TRect DrawMaskedOver(int x, int y, const TFrameBuffer& sprite, const TFrameBuffer& mask, TRect sourceRect,
                         const TFrameBuffer& background);
    // The same over a background of one colour per row, rowPixels[y] for row y.
    TRect DrawMaskedOver(int x, int y, const TFrameBuffer& sprite, const TFrameBuffer& mask, TRect sourceRect,
                         std::span<const std::uint32_t> rowPixels);

    // Same size and the same pixels.
    bool operator==(const TFrameBuffer& other) const;

private:
    // Clips, then hands each row's target, sprite and mask pixels to `combine`.
    template <class TCombine>
    TRect DrawMaskedRows(int x, int y, const TFrameBuffer& sprite, const TFrameBuffer& mask, TRect sourceRect,
                         TCombine combine);

    int FWidth = 0;
    int FHeight = 0;
    std::vector<std::uint32_t> FOwned; // empty for an image over foreign memory
    std::uint32_t* FPixels = nullptr;
};

} // namespace saver
