// TPGCanvas: text drawn straight into an image's pixels.
#include "pgraphic/Canvas.h"

#include "pgraphic/PixelGraphic.h"
#include "platform/Fonts.h"

#include <algorithm>

namespace pg {
namespace {

// Color is left out of the comparison: changing only the text colour keeps the open face.
bool SameFont(const TPGCanvas::TFont& a, const TPGCanvas::TFont& b) {
    return a.Name == b.Name && a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic;
}

// Rounded blend by coverage: text 255 over pixel 0 at coverage 128 gives (32640 + 127) / 255 =
// 128.
std::uint8_t Blend(int text, int pixel, int coverage) {
    return std::uint8_t((text * coverage + pixel * (255 - coverage) + 127) / 255);
}

} // namespace

platform::TFontFace& TPGCanvas::Face() {
    // The face is opened again only when there is none yet or the name, size, bold or italic
    // changed; FFaceFont records which font it belongs to.
    if (!FFace || !SameFont(FFaceFont, Font)) {
        FFace = platform::OpenFont({Font.Name, Font.Size, Font.Bold, Font.Italic});
        FFaceFont = Font;
    }
    return *FFace;
}

int TPGCanvas::TextHeight(std::string_view Text, int Width, unsigned Flags, int Limit) {
    return platform::TextHeight(Face(), Text, Width, Flags, Limit);
}

platform::TTextExtent TPGCanvas::TextExtent(std::string_view Text, int Width, unsigned Flags, int Limit) {
    return platform::TextExtent(Face(), Text, Width, Flags, Limit);
}

int TPGCanvas::DrawText(std::string_view Text, platform::TTextRect& Rect, unsigned Flags) {
    platform::TFontFace& face = Face();
    // Measuring only: no pixel is touched and OnChange is not called.
    if (Flags & platform::DT_CALCRECT) return platform::DrawText(face, Text, Rect, Flags, {});
    TPixelGraphic& image = FOwner;
    const bool trueColor = image.PixelFormat() == pf24Bit;
    const TRGB color = Font.Color;
    // On a palette image the index nearest the text colour is found once per call; on a 24-bit or
    // empty image the index is unused and stays 0.
    const std::uint32_t index = trueColor || image.GetEmpty() ? 0 : image.GetNearestIndex(color);
    // An empty image gives 0 x 0 bounds, so inside rejects every pixel and nothing is painted.
    const int width = image.GetEmpty() ? 0 : image.Width();
    const int height = image.GetEmpty() ? 0 : image.Height();
    auto inside = [width, height](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };

    if (BrushStyle == bsSolid) {
        // An opaque brush fills the boxes of the lines that start inside the rectangle before the
        // glyphs are drawn.
        const int rows = std::max(0, Rect.Bottom - Rect.Top);
        // The number of whole lines that fit: 100 rows at a line height of 22 gives 4.
        const std::size_t shown = face.LineHeight() > 0 ? std::size_t(rows / face.LineHeight()) : 0;
        const auto lines = platform::LayoutText(face, Text, Rect.Right - Rect.Left, Flags, shown);
        int top = Rect.Top;
        for (const platform::TLayoutLine& line : lines) {
            const int left = platform::LineLeft(Rect, line, Flags);
            // Each box is clipped to Rect and, through inside, to the image.
            for (int y = std::max(top, Rect.Top); y < std::min(top + line.Height, Rect.Bottom); ++y)
                for (int x = std::max(left, Rect.Left); x < std::min(left + line.Width, Rect.Right); ++x)
                    if (inside(x, y)) image.SetPixelColor(x, y, BrushColor);
            top += line.Height;
        }
    }
    // Passed to DrawText as the image's bounds for clipping the glyphs.
    const platform::TTextRect picture{0, 0, width, height};
    const auto paint = [&](int x, int y, std::uint8_t coverage, TRGB paintColor, std::uint32_t paintIndex) {
        if (!inside(x, y)) return;
        if (trueColor) {
            std::uint8_t* p = image.ScanLine(y) + 3 * std::ptrdiff_t(x);
            p[0] = Blend(GetBValue(paintColor), p[0], coverage);
            p[1] = Blend(GetGValue(paintColor), p[1], coverage);
            p[2] = Blend(GetRValue(paintColor), p[2], coverage);
        } else if (coverage >= 128) {
            image.SetPixel(x, y, paintIndex);
        }
    };
    const int textHeight = platform::DrawText(
        face, Text, Rect, Flags,
        [&](int x, int y, std::uint8_t coverage) { paint(x, y, coverage, color, index); }, &picture,
        // Colour glyphs (emoji) keep their own colours.
        [&](int x, int y, std::uint8_t opacity, std::uint32_t rgb) {
            // rgb packs red in bits 16 to 23, green in bits 8 to 15 and blue in the low byte.
            const TRGB own = RGB(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
            // The nearest-index search is skipped below 128, where paint leaves palette pixels
            // alone anyway.
            paint(x, y, opacity, own, trueColor || opacity < 128 ? 0 : image.GetNearestIndex(own));
        });
    // Called after every drawing call, even one in which no pixel landed inside the image.
    if (OnChange) OnChange();
    return textHeight;
}

} // namespace pg
